/*
 * Resolves the /proc/self/exe link through the error_code overload, so a failed read gives an
 * empty string.
 */
#include "platform/ProgramFile.h"

#include <filesystem>

namespace qv {

std::string RunningProgramHostPath()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

} // namespace qv
