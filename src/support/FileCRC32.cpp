#include "support/Gfilefun.h"

#include "platform/FileSystem.h"
#include "platform/InputFile.h"

#include <array>
#include <memory>

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

std::uint32_t StartCRC32()
{
    return 0xFFFFFFFFu;
}

std::uint32_t UpdateCRC32(const void* buffer, std::uint32_t crc, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(buffer);
    for (std::size_t i = 0; i < count; ++i)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFF];
    return crc;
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
