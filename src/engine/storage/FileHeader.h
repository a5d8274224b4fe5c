#pragma once

#include "engine/storage/ValueReader.h"

#include <cstdint>
#include <string_view>

namespace qv {

// Reads the file tag and the version that begin the content of our files: true when both are
// the expected ones. The first bytes must be the tag as a short string, so that a file of
// another kind is refused before anything is decoded; errors while they are read pass on. After
// them, any failure to read the tag or the version makes the header wrong: false. A read that
// the system refused says nothing about the content and always passes on as EFileReadError.
bool ReadFileHeader(ValueReader& reader, std::string_view tag, std::int32_t version);

} // namespace qv
