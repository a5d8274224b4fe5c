/*
 * Copies a file's bytes through a string stream, in binary mode throughout.
 */
#include "util/FileBytes.h"

#include <fstream>
#include <sstream>

namespace qvtest {

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace qvtest
