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

namespace {

enum class PictureFormat { Jpeg, Gif, Bmp };

// The reader is chosen by the extension, compared without regard to case.
PictureFormat FormatOf(const std::string& fileName)
{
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
    std::size_t Read(void* data, std::size_t size) override
    {
        auto* out = static_cast<std::uint8_t*>(data);
        std::size_t done = 0;
        while (done < size) {
            if (m_position == m_filled) {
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

qv::Bitmap Decode(PictureFormat format, std::span<const std::uint8_t> content, int& width, int& height, int minWidth,
                  int minHeight, bool reducedScale)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return qv::DecodeJpeg(content, width, height, minWidth, minHeight, reducedScale);
    case PictureFormat::Gif: {
        MemorySource source(content);
        return qv::DecodeGif(source, width, height);
    }
    case PictureFormat::Bmp:
        break;
    }
    return qv::DecodeBmp(content, width, height);
}

constexpr int kMinimumSide = 50;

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
    if (format != PictureFormat::Jpeg)
        return LoadImageBitmap(FileName, Width, Height, 0, 0, false);
    qv::InputFile file(FileName);
    FileSource source(file);
    return std::make_unique<qv::Bitmap>(qv::DecodeJpegForDisplay(source, Width, Height));
}

bool MakeSignature(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                   const qv::LogPalette& Palette)
{
    std::unique_ptr<qv::Bitmap> bitmap = LoadImageBitmap(FileName, Width, Height, kMinimumSide, kMinimumSide, true);
    if (!bitmap)
        return false;
    qv::SignatureOfBitmap(Signature, *bitmap, Palette);
    return true;
}

void MakeSignatureFromBytes(TSignature& Signature, int& Width, int& Height, const std::string& FileName,
                            std::span<const std::uint8_t> Content, const qv::LogPalette& Palette)
{
    qv::Bitmap bitmap = Decode(FormatOf(FileName), Content, Width, Height, kMinimumSide, kMinimumSide, true);
    qv::SignatureOfBitmap(Signature, bitmap, Palette);
}

std::uint64_t SignatureMemoryFromBytes(const std::string& FileName, std::span<const std::uint8_t> Content)
{
    PictureFormat format = PictureFormat::Jpeg;
    try {
        format = FormatOf(FileName);
    } catch (const qv::PictureError&) {
        return 0;
    }
    switch (format) {
    case PictureFormat::Jpeg:
        return qv::JpegDecodeMemory(Content, kMinimumSide, kMinimumSide, true);
    case PictureFormat::Gif: {
        MemorySource source(Content);
        return qv::GifDecodeMemory(source);
    }
    case PictureFormat::Bmp:
        break;
    }
    return qv::BmpDecodeMemory(Content);
}
