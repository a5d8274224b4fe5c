#pragma once

#include "platform/DateTime.h"
#include "platform/TickCount.h"

#include <cstdint>

// The progress of the run in hand, set by the command that starts it and advanced by the
// manager's progress events.
struct TRunProgress
{
    std::int32_t FProgressPos = 0;
    std::int32_t FProgressMax = 0;
    TDateTime FProgressStart = 0;
    std::uint32_t LastProgressTick = 0;                       // never reset
    std::uint32_t (*TickCount)() noexcept = qv::GetTickCount; // tests put a clock of their own here

    void Start(std::int32_t max)
    {
        FProgressPos = 0;
        FProgressMax = max;
        FProgressStart = qv::NowDateTime();
    }
};
