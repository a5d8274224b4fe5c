/*
 * Decodes tagged values from a byte source through one 64 KiB buffer. The unread bytes lie between
 * m_pos and m_end; Fill adds to them, and the read methods consume them from the front. Small
 * values are first gathered whole by Need, while strings and raw data are copied piece by piece
 * and may exceed the buffer. The depth and entry counts run over the reader's whole life, not per
 * list.
 */
#include "engine/storage/ValueReader.h"

#include "engine/storage/ExtendedFloat.h"
#include "platform/StreamErrors.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

namespace {
constexpr std::size_t kReadBufferSize = 64 * 1024;
} // namespace

const char* const kInvalidValueMessage = "非法属性值";

ValueReader::ValueReader(ByteSource& source, ValueReaderLimits limits)
    : m_source(source), m_limits(limits), m_buffer(kReadBufferSize)
{
}

void ValueReader::InvalidValue()
{
    throw EReadError(kInvalidValueMessage);
}

std::size_t ValueReader::Fill()
{
    // Moves the unread bytes to the front to free room behind them. With a full buffer the source
    // would be asked for 0 bytes, and the result would look like the end of the content.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    const std::size_t n = m_source.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    m_end += n;
    return n;
}

void ValueReader::Need(std::size_t n)
{
    // n must not exceed the buffer size; callers here ask for at most 10 bytes. A source may
    // deliver less than asked, hence the loop.
    while (m_end - m_pos < n)
        if (Fill() == 0)
            throw EReadError();
}

std::string_view ValueReader::PeekBytes(std::size_t n)
{
    n = std::min(n, m_buffer.size());
    while (m_end - m_pos < n && Fill() > 0) {
    }
    // The view points into the buffer, so it holds only until the next read refills it.
    return {reinterpret_cast<const char*>(m_buffer.data() + m_pos), std::min(n, m_end - m_pos)};
}

std::uint64_t ValueReader::ReadLE(int bytes)
{
    Need(static_cast<std::size_t>(bytes));
    std::uint64_t value = 0;
    // The lowest byte comes first in the content, so the loop starts at the last one: 34 12 gives
    // 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | m_buffer[m_pos + static_cast<std::size_t>(i)];
    m_pos += static_cast<std::size_t>(bytes);
    return value;
}

std::int32_t ValueReader::IntegerPayload(std::uint8_t tag)
{
    switch (tag) {
    case ValueTag::Int8:
        // The narrow signed type restores the sign: byte 0xFE becomes -2, not 254.
        return static_cast<std::int8_t>(ReadLE(1));
    case ValueTag::Int16:
        return static_cast<std::int16_t>(ReadLE(2));
    case ValueTag::Int32:
        return static_cast<std::int32_t>(ReadLE(4));
    default:
        InvalidValue();
    }
}

std::int32_t ValueReader::ReadInteger()
{
    return IntegerPayload(NextByte());
}

std::string ValueReader::ReadString(std::size_t maxLength)
{
    const std::uint8_t tag = NextByte();
    std::int64_t length;
    if (tag == ValueTag::String)
        length = NextByte();
    else if (tag == ValueTag::LongString)
        length = static_cast<std::int32_t>(ReadLE(4));
    else
        InvalidValue();
    // The long form's length is signed, so FF FF FF FF arrives as -1 and is refused here, before
    // the cast to an unsigned size.
    if (length < 0 || static_cast<std::uint64_t>(length) > std::min(m_limits.maxString, maxLength))
        InvalidValue();

    std::string value;
    auto left = static_cast<std::size_t>(length);
    // The string grows with the bytes that arrive; reserving the declared length would let a short
    // file claim the memory.
    while (left > 0) {
        if (m_pos == m_end && Fill() == 0)
            throw EReadError();
        const std::size_t n = std::min(left, m_end - m_pos);
        value.append(reinterpret_cast<const char*>(m_buffer.data() + m_pos), n);
        m_pos += n;
        left -= n;
    }
    return value;
}

bool ValueReader::ReadBoolean()
{
    return NextByte() == ValueTag::True;
}

double ValueReader::ReadFloat()
{
    const std::uint8_t tag = NextByte();
    if (tag != ValueTag::Extended)
        return IntegerPayload(tag);
    Need(10);
    Extended80 bytes;
    std::memcpy(bytes.data(), m_buffer.data() + m_pos, bytes.size());
    m_pos += bytes.size();
    return ExtendedToDouble(bytes);
}

TDateTime ValueReader::ReadDate()
{
    const std::uint8_t tag = NextByte();
    if (tag != ValueTag::Date)
        return IntegerPayload(tag);
    return std::bit_cast<double>(ReadLE(8));
}

void ValueReader::ReadListBegin()
{
    // The depth rises only when the tag matched, since the second test is skipped otherwise.
    if (NextByte() != ValueTag::ListBegin || ++m_depth > m_limits.maxDepth)
        InvalidValue();
}

void ValueReader::ReadListEnd()
{
    if (NextByte() != ValueTag::ListEnd)
        InvalidValue();
    // Keeps the unsigned count from wrapping when a list end is read without a begin.
    if (m_depth > 0)
        --m_depth;
}

bool ValueReader::EndOfList()
{
    if (m_pos == m_end)
        Need(1);
    if (m_buffer[m_pos] == ValueTag::ListEnd)
        return true;
    // Each false answer counts as one entry, so call this once per entry. The limit covers all
    // lists of the file together.
    if (++m_entries > m_limits.maxEntries)
        InvalidValue();
    return false;
}

void ValueReader::ReadRaw(void* data, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        // When the content ends early, the caller's memory already holds the part that was read.
        if (m_pos == m_end && Fill() == 0)
            throw EReadError();
        const std::size_t n = std::min(size, m_end - m_pos);
        std::memcpy(out, m_buffer.data() + m_pos, n);
        m_pos += n;
        out += n;
        size -= n;
    }
}

bool ValueReader::SkipRest(std::size_t maxBytes)
{
    std::size_t skipped = 0;
    for (;;) {
        // Bytes already buffered count too. Exactly maxBytes is still accepted; one more gives
        // false.
        skipped += m_end - m_pos;
        m_pos = m_end;
        if (skipped > maxBytes)
            return false;
        if (Fill() == 0)
            return true;
    }
}

} // namespace qv
