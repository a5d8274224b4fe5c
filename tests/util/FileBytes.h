#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace qvtest
