#pragma once

#include "engine/storage/ValueWriter.h"

#include <functional>
#include <string>
#include <string_view>

namespace qvtest {

// Helpers for tests of the zlib-wrapped value files.
std::string Hex(std::string_view bytes);
// The decompressed content of a whole zlib stream; throws when it is not one.
std::string Inflate(std::string_view compressed);
// One zlib stream at the default level around the bytes.
std::string Deflate(std::string_view plain);
// The bytes that a value writer produces.
std::string Values(const std::function<void(qv::ValueWriter&)>& write);

} // namespace qvtest
