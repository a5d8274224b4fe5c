#pragma once

#include <cstdint>

// Counters of one level of the tree, kept from its last counting.
struct TTWCounts
{
    std::int32_t Folders = 0;  // present folders
    std::int32_t Files = 0;    // present files
    std::int32_t Analyzed = 0; // present files whose CRC is not 0

    TTWCounts& operator+=(const TTWCounts& other) noexcept
    {
        Folders += other.Folders;
        Files += other.Files;
        Analyzed += other.Analyzed;
        return *this;
    }
    bool operator==(const TTWCounts&) const = default;
};
