#pragma once

#include <cstdint>

// The estimated total time of a run in days: total x elapsed / done; 0 while nothing is done.
double EstimateTotalTime(std::uint32_t done, std::uint32_t total, double elapsed) noexcept;
