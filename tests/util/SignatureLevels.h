#pragma once

#include "engine/picture/PictureSignature.h"
#include "engine/tree/SignatureBlock.h"

#include <cstdint>
#include <string>

namespace qvtest {

// A signature as one digit a cell, so that signatures compare and print readably.
inline std::string Levels(const TSignature& s)
{
    std::string out;
    for (std::uint8_t v : s)
        out += static_cast<char>('0' + v);
    return out;
}

// The same for a file entry's signature; empty when it has none.
inline std::string Levels(const qv::SignatureBlock& s)
{
    std::string out;
    if (const std::uint8_t* p = s.Get())
        for (std::size_t i = 0; i < qv::SignatureBlock::Size; ++i)
            out += static_cast<char>('0' + p[i]);
    return out;
}

} // namespace qvtest
