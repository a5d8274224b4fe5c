/*
 * Hands out a memory block piece by piece: each read copies what is left, up to size, and returns
 * 0 at the end.
 */
#include "engine/ByteReader.h"

#include <algorithm>
#include <cstring>

std::size_t qv::MemoryByteReader::read(std::uint8_t* buffer, std::size_t size) noexcept
{
    const std::size_t n = std::min(size, m_data.size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}
