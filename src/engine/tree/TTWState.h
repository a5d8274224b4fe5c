#pragma once

#include <cstdint>
#include <string>

enum TTWState : std::uint8_t {
    stIdle = 0,
    stLoading = 1,
    stSaving = 2,
    stAnalyzing = 3,
    stRefreshing = 4,
    stCounting = 5,
    stSearching = 6,
};

// The text the status bar shows for a state; blanks at the end belong to it.
std::string StateName(TTWState state);
