/*
 * Encodes values as a tag followed by their bytes, lowest byte first, the form ValueReader
 * decodes. Everything passes through one buffer that goes to the sink when full or on Flush. There
 * is no flush on destruction, so the owner must call it after the last value.
 */
#include "engine/storage/ValueWriter.h"

#include "engine/storage/ExtendedFloat.h"
#include "engine/storage/ValueTags.h"
#include "platform/StreamErrors.h"

#include <bit>
#include <limits>

namespace qv {

namespace {
constexpr std::size_t kWriteBufferSize = 64 * 1024;
} // namespace

ValueWriter::ValueWriter(ByteSink& sink) : m_sink(sink)
{
    // The capacity reserved here is the buffer's limit: Put and WriteRaw flush on reaching it, so
    // the vector does not grow.
    m_buffer.reserve(kWriteBufferSize);
}

void ValueWriter::PutLE(std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ValueWriter::WriteInteger(std::int32_t value)
{
    // Keeps the two's complement bits, so -2 in the Int8 form is the byte 0xFE.
    const auto bits = static_cast<std::uint32_t>(value);
    // With the tag, 127 takes two bytes, 128 takes three and 40000 takes five.
    if (value >= -128 && value <= 127) {
        Put(ValueTag::Int8);
        PutLE(bits, 1);
    } else if (value >= -32768 && value <= 32767) {
        Put(ValueTag::Int16);
        PutLE(bits, 2);
    } else {
        Put(ValueTag::Int32);
        PutLE(bits, 4);
    }
}

void ValueWriter::WriteString(std::string_view value)
{
    // The short form has one length byte: 255 bytes still fit, 256 need the long form.
    if (value.size() <= 255) {
        Put(ValueTag::String);
        Put(static_cast<std::uint8_t>(value.size()));
    } else {
        // The reader takes this length as a signed 32-bit number, so a larger one would turn
        // negative.
        if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw EWriteError();
        Put(ValueTag::LongString);
        PutLE(value.size(), 4);
    }
    WriteRaw(value.data(), value.size());
}

void ValueWriter::WriteBoolean(bool value)
{
    Put(value ? ValueTag::True : ValueTag::False);
}

void ValueWriter::WriteFloat(double value)
{
    Put(ValueTag::Extended);
    const Extended80 bytes = DoubleToExtended(value);
    WriteRaw(bytes.data(), bytes.size());
}

void ValueWriter::WriteDate(TDateTime value)
{
    Put(ValueTag::Date);
    PutLE(std::bit_cast<std::uint64_t>(value), 8);
}

void ValueWriter::WriteListBegin()
{
    Put(ValueTag::ListBegin);
}

void ValueWriter::WriteListEnd()
{
    Put(ValueTag::ListEnd);
}

void ValueWriter::WriteRaw(const void* data, std::size_t size)
{
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // Flushing a full buffer first ensures that n is at least 1 and the loop advances.
        if (m_buffer.size() == m_buffer.capacity())
            Flush();
        const std::size_t n = std::min(size, m_buffer.capacity() - m_buffer.size());
        m_buffer.insert(m_buffer.end(), in, in + n);
        in += n;
        size -= n;
    }
}

void ValueWriter::Flush()
{
    if (!m_buffer.empty()) {
        m_sink.Write(m_buffer.data(), m_buffer.size());
        // Clearing keeps the capacity. It comes after the write, so bytes stay buffered if the
        // sink throws.
        m_buffer.clear();
    }
}

} // namespace qv
