#pragma once

#include <string>

namespace gFuncs {

// The value when it is not empty, else the default.
inline std::string IfEmpty(const std::string& defaultValue, const std::string& value)
{
    return value.empty() ? defaultValue : value;
}

} // namespace gFuncs
