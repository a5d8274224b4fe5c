#pragma once

#include <cstddef>
#include <cstdint>

// Tags of the tagged value encoding of the database and ignore-list files.
namespace qv::ValueTag {

inline constexpr std::uint8_t ListEnd = 0x00;
inline constexpr std::uint8_t ListBegin = 0x01;
inline constexpr std::uint8_t Int8 = 0x02;
inline constexpr std::uint8_t Int16 = 0x03;
inline constexpr std::uint8_t Int32 = 0x04;
inline constexpr std::uint8_t Extended = 0x05;
inline constexpr std::uint8_t String = 0x06;
inline constexpr std::uint8_t False = 0x08;
inline constexpr std::uint8_t True = 0x09;
inline constexpr std::uint8_t LongString = 0x0C;
inline constexpr std::uint8_t Date = 0x11;

} // namespace qv::ValueTag

namespace qv {

// Bounds of a reader, so that a hostile file cannot exhaust memory or the stack.
struct ValueReaderLimits
{
    std::size_t maxDepth = 4096;           // nested lists
    std::size_t maxString = 1024 * 1024;   // bytes of one string
    std::uint64_t maxEntries = 50'000'000; // list entries in one file
};

} // namespace qv
