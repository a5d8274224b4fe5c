/*
 * Decodes the first image of a GIF through giflib, pulling bytes from a ByteSource by callback.
 * Each entry point sets up an Input, opens a GifFile on it and lets ReadImageDesc walk the records
 * to the first image descriptor. ReadImage must come after that, since it uses the descriptor
 * giflib then holds. Errors of giflib and of the source both leave through Fail.
 */
#include "engine/picture/GifReader.h"

#include "engine/picture/PictureError.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

// giflib is C code: an error of the source is kept here and raised once giflib has returned.
struct Input
{
    qv::ByteSource& source;
    std::exception_ptr error;
};

// Called from giflib's C frames, which no exception may cross, so a throw from the source is
// stored and reported as 0 bytes.
int ReadFromInput(GifFileType* gif, GifByteType* buffer, int size)
{
    auto* input = static_cast<Input*>(gif->UserData);
    // After a stored error the source is not read again, so the first error is the one raised.
    if (size <= 0 || input->error)
        return 0;
    try {
        return static_cast<int>(input->source.Read(buffer, static_cast<std::size_t>(size)));
    } catch (...) {
        input->error = std::current_exception();
        return 0;
    }
}

[[noreturn]] void Fail(const Input& input, int code)
{
    // The source's own error goes first: giflib would know it merely as a failed read.
    if (input.error)
        std::rethrow_exception(input.error);
    const char* text = GifErrorString(code);
    throw qv::PictureError(text != nullptr ? text : "GIF error " + std::to_string(code));
}

// Owns the giflib handle, hence no copying. giflib keeps the Input's address as its user data, so
// the Input must outlive this object.
class GifFile
{
  public:
    explicit GifFile(Input& input) : m_input(input)
    {
        int error = 0;
        m_gif = DGifOpen(&input, ReadFromInput, &error);
        // A throw here leaves the constructor, so the destructor does not run and never meets a
        // null handle.
        if (m_gif == nullptr)
            Fail(input, error);
    }
    ~GifFile()
    {
        int error = 0;
        DGifCloseFile(m_gif, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    GifFileType* operator->() const { return m_gif; }
    GifFileType* get() const { return m_gif; }

    void check(int result) const
    {
        if (result == GIF_ERROR)
            fail(m_gif->Error);
    }
    [[noreturn]] void fail(int code) const { Fail(m_input, code); }

  private:
    Input& m_input;
    GifFileType* m_gif = nullptr;
};

void SkipExtension(const GifFile& gif)
{
    int code = 0;
    GifByteType* block = nullptr;
    gif.check(DGifGetExtension(gif.get(), &code, &block));
    // An extension is a chain of sub-blocks ended by a null block; all must be consumed before the
    // next record type can be read.
    while (block != nullptr)
        gif.check(DGifGetExtensionNext(gif.get(), &block));
}

// The order in which an image stores its rows.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

// Reads up to the first image's descriptor; false when the image is empty.
bool ReadImageDesc(const GifFile& gif, int& width, int& height)
{
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    gif.check(DGifGetRecordType(gif.get(), &type));
    while (type == EXTENSION_RECORD_TYPE) {
        SkipExtension(gif);
        gif.check(DGifGetRecordType(gif.get(), &type));
    }
    if (type == TERMINATE_RECORD_TYPE)
        gif.fail(D_GIF_ERR_NO_IMAG_DSCR);
    if (type != IMAGE_DESC_RECORD_TYPE)
        gif.fail(D_GIF_ERR_WRONG_RECORD);
    gif.check(DGifGetImageDesc(gif.get()));
    const GifImageDesc& desc = gif->Image;
    width = desc.Width;
    height = desc.Height;
    // Tested before the pixel limit: an empty image is reported by the result, not by an
    // exception.
    if (width < 1 || height < 1)
        return false;
    // Widened before multiplying, as the product of two large sides could overflow an int.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > qv::kMaxBitmapPixels)
        gif.fail(D_GIF_ERR_DATA_TOO_BIG);
    return true;
}

// The image whose descriptor was just read, as its palette indices. Rows are stored as they
// arrive: a size that the data never fills costs only what the data did fill.
qv::IndexedPicture ReadImage(const GifFile& gif)
{
    const GifImageDesc& desc = gif->Image;
    const int width = std::max(desc.Width, 0);
    const int height = std::max(desc.Height, 0);
    // The image's own table wins over the file's; with neither, the palette stays empty.
    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    std::vector<qv::IndexedPicture::Colour> palette;
    if (colours != nullptr)
        for (int i = 0; i < colours->ColorCount; ++i)
            palette.push_back({colours->Colors[i].Red, colours->Colors[i].Green, colours->Colors[i].Blue});
    qv::IndexedPicture picture(width, height, std::move(palette));
    if (width < 1 || height < 1)
        return picture;
    for (int row = 0; row < height; ++row)
        gif.check(DGifGetLine(gif.get(), picture.storedRow(row), width));
    // Rows were stored as they arrived, so the arrival list is inverted into a map from picture
    // row to stored row. With height 10, row 8 arrives second, so order[8] is 1.
    if (desc.Interlace) {
        const std::vector<int> arrival = RowOrder(height, true);
        std::vector<int> order(arrival.size());
        for (std::size_t k = 0; k < arrival.size(); ++k)
            order[static_cast<std::size_t>(arrival[k])] = static_cast<int>(k);
        picture.setRowOrder(std::move(order));
    }
    return picture;
}

} // namespace

qv::IndexedPicture qv::DecodeGifIndexed(ByteSource& Source, int& Width, int& Height)
{
    Input input{Source, nullptr};
    GifFile gif(input);
    // The result can be ignored: for an empty image ReadImage returns before it asks for pixel
    // data.
    ReadImageDesc(gif, Width, Height);
    return ReadImage(gif);
}

qv::Bitmap qv::DecodeGif(ByteSource& Source, int& Width, int& Height)
{
    IndexedPicture picture = DecodeGifIndexed(Source, Width, Height);
    return ToBitmap(picture);
}

std::uint64_t qv::GifDecodeMemory(ByteSource& Source, int& Width, int& Height)
{
    try {
        Input input{Source, nullptr};
        GifFile gif(input);
        int width = 0;
        int height = 0;
        // Locals keep the caller's Width and Height untouched when the headers are refused by an
        // exception.
        const bool any = ReadImageDesc(gif, width, height);
        Width = width;
        Height = height;
        if (!any)
            return 0;
        // The palette index of every pixel and the order of the rows.
        return IndexedPicture::MemoryFor(width, height) + static_cast<std::uint64_t>(height) * sizeof(int);
    } catch (const PictureError&) {
        // Covers PictureError alone; a source error of another type still reaches the caller.
        return 0;
    }
}
