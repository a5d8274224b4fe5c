#include "engine/storage/FileHeader.h"

#include "platform/StreamErrors.h"

#include <exception>
#include <string>

namespace qv {

bool ReadFileHeader(ValueReader& reader, std::string_view tag, std::int32_t version)
{
    // A file of another kind is told by its first bytes, before any value is decoded; a stream
    // damaged this early passes on as the decompression error it is.
    std::string start{static_cast<char>(ValueTag::String), static_cast<char>(tag.size())};
    start += tag;
    if (reader.PeekBytes(start.size()) != start)
        return false;
    try {
        return reader.ReadString() == tag && reader.ReadInteger() == version;
    } catch (const EFileReadError&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qv
