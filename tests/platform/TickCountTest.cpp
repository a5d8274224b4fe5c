/*
 * Checks that the distance between two 32-bit tick counts stays right when the counter wraps to
 * zero.
 */
#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <cstdint>

using qv::TicksBetween;

TEST(TickCount, DifferenceIsWrapSafe)
{
    struct Case
    {
        std::uint32_t earlier, later, expected;
    };
    // From 0xFFFFFFF0 it takes 0x10 ticks to reach zero, then 0x10 more: 0x20.
    static constexpr Case cases[] = {
        {0u, 0u, 0u},
        {100u, 1100u, 1000u},
        {0xFFFFFFF0u, 0xFFFFFFFFu, 0x0Fu}, // just before the wrap
        {0xFFFFFFF0u, 0x10u, 0x20u},       // across it
        {0xFFFFFFFFu, 0u, 1u},
        {1u, 0u, 0xFFFFFFFFu}, // a full cycle less one
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksBetween(c.earlier, c.later), c.expected) << c.earlier << " to " << c.later;
}
