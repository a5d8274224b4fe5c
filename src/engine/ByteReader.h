#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// A forward-only source of bytes for decoders that need not see the whole file.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Reads up to size bytes; fewer only at the end of the data or on a failure.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) noexcept = 0;
};

class MemoryByteReader final : public ByteReader {
public:
    explicit MemoryByteReader(std::span<const std::uint8_t> data) : m_data(data) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) noexcept override;

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

} // namespace qv
