/*
 * Loads JPEG, GIF and BMP pictures and makes signatures from them. The extension of the file name
 * alone chooses the decoder; the content is not consulted. A GIF on disk is decoded while it is
 * read, the other two are read whole first. MakeSignature starts from a path and
 * MakeSignatureFromBytes from bytes in memory, and both ask for the same minimum size.
 */
#include "engine/BmpReader.h"
#include "engine/GifReader.h"
#include "engine/JpegReader.h"
#include "engine/PictureError.h"
#include "engine/PictureSignature.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace {

enum class PictureFormat { Jpeg, Gif, Bmp };

// The file name's extension without its full stop, as written; empty when it has none.
std::string_view ExtensionOf(std::string_view fileName)
{
    // Looking for separators as well keeps a full stop in a folder name from counting: in
    // C:\a.b\pic the search stops at the last backslash and the result is empty.
    const std::size_t at = fileName.find_last_of(".\\:");
    if (at == std::string_view::npos || fileName[at] != '.')
        return {};
    return fileName.substr(at + 1);
}

// Folds only A to Z, so the result does not depend on the locale; other bytes must be equal.
bool EqualsFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

PictureFormat FormatOf(const std::string& fileName)
{
    const std::string_view ext = ExtensionOf(fileName);
    if (EqualsFolded(ext, "jpg") || EqualsFolded(ext, "jpeg"))
        return PictureFormat::Jpeg;
    if (EqualsFolded(ext, "gif"))
        return PictureFormat::Gif;
    if (EqualsFolded(ext, "bmp"))
        return PictureFormat::Bmp;
    // Also reached by a name without an extension.
    throw qv::PictureError("未知图片文件扩展名 (." + std::string(ext) + ")");
}

// Only the JPEG decoder receives the minimum sizes and reducedScale; GIF and BMP ignore them.
qv::Bitmap Decode(PictureFormat format, std::span<const std::uint8_t> content, int& width, int& height,
                  int minWidth, int minHeight, bool reducedScale)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return qv::DecodeJpeg(content, width, height, minWidth, minHeight, reducedScale);
    case PictureFormat::Gif: {
        qv::MemoryByteReader input(content);
        return qv::DecodeGif(input, width, height);
    }
    case PictureFormat::Bmp:
        break;
    }
    return qv::DecodeBmp(content, width, height);
}

// stat follows symbolic links, so a link to a picture passes. Folders, devices and missing paths
// do not.
bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class InputFile final : public qv::ByteReader {
public:
    // O_NONBLOCK keeps open from waiting if the path has turned into a pipe since it was checked.
    explicit InputFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        if (m_fd < 0)
            throw qv::PictureError("无法打开文件 " + path);
    }
    ~InputFile() override { ::close(m_fd); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t read(std::uint8_t* buffer, std::size_t size) noexcept override
    {
        std::size_t done = 0;
        // One system call may deliver less than asked for, so this repeats until the buffer is
        // full. An error ends the loop like the end of the file, because this function cannot
        // throw.
        while (done < size) {
            const ssize_t n = ::read(m_fd, buffer + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::vector<std::uint8_t> readAll()
    {
        std::vector<std::uint8_t> content;
        struct stat st {};
        // The size only reserves memory. The loop below reads until nothing comes, so a file that
        // has grown meanwhile is still read to its end.
        if (::fstat(m_fd, &st) == 0 && st.st_size > 0)
            content.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw qv::PictureError(std::string("读取文件出错 ") + std::strerror(errno));
            if (n == 0)
                break;
            content.insert(content.end(), chunk, chunk + n);
        }
        return content;
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<qv::Bitmap> LoadImageBitmap(const std::string& FileName, int& Width, int& Height, int MinWidth,
                                            int MinHeight, bool ReducedScale)
{
    // Comes before the extension check, so a missing file gives null whatever its name, while an
    // existing file with an unknown extension throws.
    if (!IsRegularFile(FileName))
        return nullptr;
    const PictureFormat format = FormatOf(FileName);
    InputFile file(FileName);
    if (format == PictureFormat::Gif)
        return std::make_unique<qv::Bitmap>(qv::DecodeGif(file, Width, Height));
    const std::vector<std::uint8_t> content = file.readAll();
    return std::make_unique<qv::Bitmap>(Decode(format, content, Width, Height, MinWidth, MinHeight, ReducedScale));
}

namespace {
constexpr int kMinimumSide = 50;
}

// Returns false only when the path is no regular file; an unknown extension or a failed open
// throws PictureError.
bool MakeSignature(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                   const qv::LogPalette& Palette)
{
    std::unique_ptr<qv::Bitmap> bitmap = LoadImageBitmap(FileName, Width, Height, kMinimumSide, kMinimumSide, true);
    if (!bitmap)
        return false;
    qv::SignatureOfBitmap(Signature, *bitmap, Palette);
    return true;
}

// Opens nothing: FileName serves only for its extension.
void MakeSignatureFromBytes(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                            std::span<const std::uint8_t> Content, const qv::LogPalette& Palette)
{
    qv::Bitmap bitmap = Decode(FormatOf(FileName), Content, Width, Height, kMinimumSide, kMinimumSide, true);
    qv::SignatureOfBitmap(Signature, bitmap, Palette);
}
