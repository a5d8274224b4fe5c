#pragma once

#include <cstdint>

// How the duplicate search divides files into the base list and the checked list.
enum TBaseCompareOption : std::int32_t {
    bcNormal = 0,
    bcIgnoreOld = 1,
    bcCompareAll = 2,
};
