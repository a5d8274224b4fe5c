#pragma once

#include <string>

namespace qv {

// The host path of the running program file, or empty when the system does not tell it.
std::string RunningProgramHostPath();

} // namespace qv
