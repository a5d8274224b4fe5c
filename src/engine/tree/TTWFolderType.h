#pragma once

#include <cstdint>

// Kind of a cataloged folder. Stored as a plain 32-bit value, so other values can occur.
enum TTWFolderType : std::int32_t {
    ftCollection = 0,
    ftStandard = 1,
    ftInput = 2,
};
