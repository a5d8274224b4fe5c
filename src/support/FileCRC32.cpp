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

namespace {

// Adds the rest of the file to the running CRC, read in blocks of one buffer; answers whether
// there was any.
bool UpdateFromFile(qv::InputFile& file, std::uint32_t& crc)
{
    const auto buffer = std::make_unique<unsigned char[]>(kBufferSize);
    bool any = false;
    while (const std::size_t n = file.Read(buffer.get(), kBufferSize)) {
        crc = UpdateCRC32(buffer.get(), crc, n);
        any = true;
    }
    return any;
}

} // namespace

std::uint32_t FileCRC32(const std::string& fileName)
{
    if (!qv::FileExists(fileName))
        return 0;
    qv::InputFile file(fileName);
    std::uint32_t crc = StartCRC32();
    UpdateFromFile(file, crc);
    return FinishCRC32(crc);
}

std::uint32_t FileCRC32(const std::string& fileName, std::vector<std::uint8_t>& content, std::size_t keepLimit)
{
    content.clear();
    if (!qv::FileExists(fileName))
        return 0;
    std::uint32_t crc = StartCRC32();
    qv::InputFile file(fileName);
    if (file.Size() < 0 || static_cast<std::uint64_t>(file.Size()) > keepLimit) {
        UpdateFromFile(file, crc);
        return FinishCRC32(crc);
    }
    // Read straight into the content, 1 MiB at a time, sized for the file as it was opened.
    content.resize(static_cast<std::size_t>(file.Size()));
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled >= keepLimit) {
                // A file that grew past the limit since it was opened is not kept after all.
                if (UpdateFromFile(file, crc))
                    std::vector<std::uint8_t>().swap(content);
                return FinishCRC32(crc);
            }
            content.resize(std::min(filled + kBufferSize, keepLimit));
        }
        const std::size_t n = file.Read(content.data() + filled, std::min(kBufferSize, content.size() - filled));
        if (n == 0)
            break;
        crc = UpdateCRC32(content.data() + filled, crc, n);
        filled += n;
    }
    content.resize(filled);
    return FinishCRC32(crc);
}
