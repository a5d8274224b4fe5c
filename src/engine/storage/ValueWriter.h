#pragma once

#include "platform/ByteStreams.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// Writes tagged values to a sink, each in its smallest form. Buffered: Flush before the sink ends.
class ValueWriter
{
  public:
    explicit ValueWriter(ByteSink& sink);

    void WriteInteger(std::int32_t value);
    void WriteString(std::string_view value);
    void WriteBoolean(bool value);
    void WriteFloat(double value);
    void WriteDate(TDateTime value);
    void WriteListBegin();
    void WriteListEnd();
    // Untagged bytes.
    void WriteRaw(const void* data, std::size_t size);

    void Flush();

  private:
    void Put(std::uint8_t byte)
    {
        if (m_buffer.size() == m_buffer.capacity())
            Flush();
        m_buffer.push_back(byte);
    }
    void PutLE(std::uint64_t value, int bytes);

    ByteSink& m_sink;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace qv
