#include "support/Gfilefun.h"

#include "platform/FileSystem.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <memory>

#include <zlib.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

std::uint32_t StartCRC32()
{
    return 0xFFFFFFFFu;
}

// zlib computes the same CRC-32, several times faster than a byte-wise table; it keeps the
// register complemented, so the running value is complemented on the way in and out.
std::uint32_t UpdateCRC32(const void* buffer, std::uint32_t crc, std::size_t count)
{
    const auto* p = static_cast<const Bytef*>(buffer);
    return ~static_cast<std::uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, p, count));
}

std::uint32_t FinishCRC32(std::uint32_t crc)
{
    return ~crc;
}

std::uint32_t FileCRC32(const std::string& fileName)
{
    if (!qv::FileExists(fileName))
        return 0;
    std::uint32_t crc = StartCRC32();
    const auto buffer = std::make_unique<unsigned char[]>(kBufferSize);
    qv::InputFile file(fileName);
    while (const std::size_t n = file.Read(buffer.get(), kBufferSize))
        crc = UpdateCRC32(buffer.get(), crc, n);
    return FinishCRC32(crc);
}

std::uint32_t FileCRC32(const std::string& fileName, std::vector<std::uint8_t>& content)
{
    content.clear();
    if (!qv::FileExists(fileName))
        return 0;
    std::uint32_t crc = StartCRC32();
    qv::InputFile file(fileName);
    // Read straight into the content, 1 MiB at a time, sized for the file as it was opened.
    content.resize(static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0)));
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size())
            content.resize(filled + kBufferSize);
        const std::size_t n = file.Read(content.data() + filled, std::min(kBufferSize, content.size() - filled));
        if (n == 0)
            break;
        crc = UpdateCRC32(content.data() + filled, crc, n);
        filled += n;
    }
    content.resize(filled);
    return FinishCRC32(crc);
}
