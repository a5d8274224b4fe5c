/*
 * Turns a picture file, or its bytes in memory, into a bitmap or a signature. The entry points let
 * FormatOf pick the decoder from the name's extension, then feed it through a ByteSource or, for
 * BMP pictures and in-memory JPEG content, hand it the input directly. For signatures the picture
 * travels on as PixelRows to qv::SignatureOfPicture, which cuts the frame and computes the levels.
 * The sources only borrow their file or span, so it must outlive them.
 */
#include "engine/picture/BmpReader.h"
#include "engine/picture/GifReader.h"
#include "engine/picture/JpegReader.h"
#include "engine/picture/PictureError.h"
#include "engine/picture/PictureSignature.h"
#include "platform/AsciiText.h"
#include "platform/FileName.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace {

enum class PictureFormat { Jpeg, Gif, Bmp };

// The reader is chosen by the extension, compared without regard to case.
PictureFormat FormatOf(const std::string& fileName)
{
    // The dot is dropped for comparing and put back in the error message: "a.JPG" is compared as
    // "JPG".
    std::string ext = qv::ExtractFileExt(fileName);
    if (!ext.empty())
        ext.erase(0, 1);
    if (qv::SameTextAscii(ext, "jpg") || qv::SameTextAscii(ext, "jpeg"))
        return PictureFormat::Jpeg;
    if (qv::SameTextAscii(ext, "gif"))
        return PictureFormat::Gif;
    if (qv::SameTextAscii(ext, "bmp"))
        return PictureFormat::Bmp;
    throw qv::PictureError("未知图片文件扩展名 (." + ext + ")");
}

class MemorySource final : public qv::ByteSource
{
  public:
    explicit MemorySource(std::span<const std::uint8_t> data) : m_data(data) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        // m_position never passes the end, so the subtraction cannot wrap. At the end n is 0,
        // which tells the decoder that no bytes are left.
        const std::size_t n = std::min(size, m_data.size() - m_position);
        if (n > 0)
            std::memcpy(data, m_data.data() + m_position, n);
        m_position += n;
        return n;
    }

  private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// Reads a file through a buffer, since decoders ask for a few bytes at a time.
class FileSource final : public qv::ByteSource
{
  public:
    explicit FileSource(qv::InputFile& file) : m_file(file) {}
    // Fills the whole request unless the file ends first, so a short count means the end of the
    // file. With 10 bytes buffered, a request for 100000 copies those 10 and reads the other 99990
    // straight into the caller's memory.
    std::size_t Read(void* data, std::size_t size) override
    {
        auto* out = static_cast<std::uint8_t*>(data);
        std::size_t done = 0;
        while (done < size) {
            // The buffer is refilled only once it is used up; refilling earlier would lose bytes
            // not yet handed out.
            if (m_position == m_filled) {
                // A remainder of at least a full buffer gains nothing from the extra copy. The
                // buffer is empty here, so the direct read continues at the right byte, and the
                // next call still finds it empty.
                if (size - done >= m_buffer.size())
                    return done + ReadDirect(out + done, size - done);
                m_position = 0;
                m_filled = m_file.Read(m_buffer.data(), m_buffer.size());
                if (m_filled == 0)
                    break;
            }
            const std::size_t n = std::min(size - done, m_filled - m_position);
            std::memcpy(out + done, m_buffer.data() + m_position, n);
            m_position += n;
            done += n;
        }
        return done;
    }

  private:
    // Repeats the read because one call may return less than asked; only a count of 0 ends it
    // early.
    std::size_t ReadDirect(std::uint8_t* out, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const std::size_t n = m_file.Read(out + done, size - done);
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    qv::InputFile& m_file;
    std::array<std::uint8_t, 65536> m_buffer{};
    std::size_t m_position = 0;
    std::size_t m_filled = 0;
};

// Given to the JPEG decoder as both minimum sides. Being above 0, it permits the reduced scales,
// which suffice for a signature of 10 by 10 cells.
constexpr int kMinimumSide = 50;

// A decoded bitmap, as the signature reads it.
class DecodedBitmap final : public qv::PixelRows
{
  public:
    // The base class takes its size before the bitmap is moved from. m_bitmap must stay declared
    // before m_rows, which keeps a reference to it.
    explicit DecodedBitmap(qv::Bitmap bitmap)
        : PixelRows(bitmap.width(), bitmap.height()), m_bitmap(std::move(bitmap)), m_rows(m_bitmap)
    {
    }
    std::array<std::uint8_t, 3> colour(int x, int y) override { return m_rows.colour(x, y); }
    const std::uint8_t* row(int y, std::uint8_t* buffer) override { return m_rows.row(y, buffer); }

  private:
    qv::Bitmap m_bitmap;
    qv::BitmapRows m_rows;
};

// A JPEG or GIF picture for its signature, in the form its decoder gives.
std::unique_ptr<qv::PixelRows> DecodeForSignature(PictureFormat format, qv::ByteSource& source, int& width, int& height)
{
    // A GIF stays as palette indices, one byte per pixel, and is expanded a row at a time when the
    // resampler asks.
    if (format == PictureFormat::Gif)
        return std::make_unique<qv::IndexedPicture>(qv::DecodeGifIndexed(source, width, height));
    return std::make_unique<DecodedBitmap>(qv::DecodeJpeg(source, width, height, kMinimumSide, kMinimumSide, true));
}

// The memory that the signature takes beside what the decoder holds: its first pass keeps the
// source's height in 10 columns, and up to four source rows.
std::uint64_t ResamplerMemory(int width, int height)
{
    const auto w = static_cast<std::uint64_t>(std::max(width, 0));
    const auto h = static_cast<std::uint64_t>(std::max(height, 0));
    // The factor 3 is the bytes per pixel. A 4000 x 3000 picture gives 3000 * 10 * 3 + 4000 * 3 *
    // 4 = 138000 bytes. Both sides are widened to 64 bits first, so large sizes do not overflow an
    // int.
    return h * 10 * 3 + w * 3 * std::min<std::uint64_t>(h, 4);
}

} // namespace

std::unique_ptr<qv::Bitmap> LoadImageBitmap(const std::string& FileName, int& Width, int& Height, int MinWidth,
                                            int MinHeight, bool ReducedScale)
{
    if (!qv::FileExists(FileName))
        return nullptr;
    const PictureFormat format = FormatOf(FileName);
    // Read as the decoders ask, so that a large file never sits in memory whole.
    qv::InputFile file(FileName);
    switch (format) {
    case PictureFormat::Jpeg: {
        FileSource source(file);
        return std::make_unique<qv::Bitmap>(qv::DecodeJpeg(source, Width, Height, MinWidth, MinHeight, ReducedScale));
    }
    case PictureFormat::Gif: {
        // Only the first image is wanted: read no further than that.
        FileSource source(file);
        return std::make_unique<qv::Bitmap>(qv::DecodeGif(source, Width, Height));
    }
    // BMP reads from the file itself, without a FileSource, and like GIF ignores the minimum sides
    // and ReducedScale.
    case PictureFormat::Bmp:
        break;
    }
    return std::make_unique<qv::Bitmap>(qv::DecodeBmp(file, Width, Height));
}

std::unique_ptr<qv::Bitmap> LoadFullSizeBitmap(const std::string& FileName, int& Width, int& Height)
{
    if (!qv::FileExists(FileName))
        return nullptr;
    const PictureFormat format = FormatOf(FileName);
    // Only JPEG has a separate decoder for display. The zeros passed for the other formats have no
    // effect, since their decoders take no minimum sides.
    if (format != PictureFormat::Jpeg)
        return LoadImageBitmap(FileName, Width, Height, 0, 0, false);
    qv::InputFile file(FileName);
    FileSource source(file);
    return std::make_unique<qv::Bitmap>(qv::DecodeJpegForDisplay(source, Width, Height));
}

bool MakeSignature(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                   const qv::LogPalette& Palette)
{
    if (!qv::FileExists(FileName))
        return false;
    const PictureFormat format = FormatOf(FileName);
    // Read as the decoders ask, so that a large file never sits in memory whole; a bitmap file's
    // rows are read while the signature is made.
    qv::InputFile file(FileName);
    // Declared after the file so that it is destroyed first: a BMP picture still reads its rows
    // from the file during SignatureOfPicture.
    std::unique_ptr<qv::PixelRows> picture;
    if (format == PictureFormat::Bmp) {
        picture = qv::OpenBmp(file, Width, Height);
    } else {
        // The source may end with this block, because the JPEG and GIF pictures own their pixels
        // once decoded.
        FileSource source(file);
        picture = DecodeForSignature(format, source, Width, Height);
    }
    qv::SignatureOfPicture(Signature, *picture, Palette);
    return true;
}

void MakeSignatureFromBytes(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                            std::span<const std::uint8_t> Content, const qv::LogPalette& Palette)
{
    const PictureFormat format = FormatOf(FileName);
    std::unique_ptr<qv::PixelRows> picture;
    if (format == PictureFormat::Bmp) {
        picture = qv::OpenBmp(Content, Width, Height);
    } else if (format == PictureFormat::Jpeg) {
        // The JPEG decoder takes the span as it is, with the same minimum sides and scaling as
        // DecodeForSignature uses for a file.
        picture =
            std::make_unique<DecodedBitmap>(qv::DecodeJpeg(Content, Width, Height, kMinimumSide, kMinimumSide, true));
    } else {
        MemorySource source(Content);
        picture = DecodeForSignature(format, source, Width, Height);
    }
    qv::SignatureOfPicture(Signature, *picture, Palette);
}

std::uint64_t SignatureMemoryFromBytes(const std::string& FileName, std::span<const std::uint8_t> Content)
{
    PictureFormat format = PictureFormat::Jpeg;
    // An unknown extension becomes 0 here, whereas MakeSignatureFromBytes lets the exception
    // through.
    try {
        format = FormatOf(FileName);
    } catch (const qv::PictureError&) {
        return 0;
    }
    std::uint64_t decoder = 0;
    int width = 0;
    int height = 0;
    switch (format) {
    case PictureFormat::Jpeg:
        // These arguments must match the decode in MakeSignatureFromBytes, or the estimate would
        // describe a different scale.
        decoder = qv::JpegDecodeMemory(Content, kMinimumSide, kMinimumSide, true, width, height);
        break;
    case PictureFormat::Gif: {
        MemorySource source(Content);
        decoder = qv::GifDecodeMemory(source, width, height);
        break;
    }
    case PictureFormat::Bmp:
        decoder = qv::BmpDecodeMemory(Content, width, height);
        break;
    }
    return decoder + ResamplerMemory(width, height);
}
