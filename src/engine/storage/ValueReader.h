#pragma once

#include "engine/storage/ValueTags.h"
#include "platform/ByteStreams.h"
#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The read error's message for a value of the wrong kind.
extern const char* const kInvalidValueMessage;

// Reads tagged values from a source. A value of the wrong kind, or a breach of the limits,
// raises EReadError "非法属性值"; content that ends too early raises EReadError "数据流读取错误".
// Declared lengths are trusted only as far as bytes actually arrive.
class ValueReader
{
  public:
    explicit ValueReader(ByteSource& source, ValueReaderLimits limits = {});

    // Up to n of the next bytes (fewer at the end), without consuming them; n is at most 64 KiB.
    std::string_view PeekBytes(std::size_t n);

    std::int32_t ReadInteger();
    // A string of at most maxLength bytes (and the reader's limit); a longer one is refused
    // before its bytes are read.
    std::string ReadString(std::size_t maxLength = SIZE_MAX);
    // True exactly for the tag of true; any other single tag byte is false.
    bool ReadBoolean();
    // An extended float, or an integer taken as the number.
    double ReadFloat();
    // A date, or an integer taken as the number.
    TDateTime ReadDate();
    void ReadListBegin();
    void ReadListEnd();
    // Looks at the next tag without consuming it: true when it ends the list.
    bool EndOfList();
    // Untagged bytes.
    void ReadRaw(void* data, std::size_t size);

    // Reads and drops whatever content follows, at most maxBytes; false when there was more.
    bool SkipRest(std::size_t maxBytes);

  private:
    std::uint8_t NextByte()
    {
        if (m_pos == m_end)
            Need(1);
        return m_buffer[m_pos++];
    }
    void Need(std::size_t n);
    std::size_t Fill();
    std::uint64_t ReadLE(int bytes);
    std::int32_t IntegerPayload(std::uint8_t tag);
    [[noreturn]] static void InvalidValue();

    ByteSource& m_source;
    ValueReaderLimits m_limits;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_depth = 0;
    std::uint64_t m_entries = 0;
};

} // namespace qv
