#pragma once

#include <cstddef>
#include <cstdint>

// Markers and identification of the database file's records.
namespace qv::DatabaseRecord {

inline constexpr char FileTag[] = "tw_db";
inline constexpr std::int32_t Version = 2000;
inline constexpr std::int32_t CatalogStart = 100;
inline constexpr std::int32_t CatalogEnd = 110;
inline constexpr std::int32_t RootStart = 200;
inline constexpr std::int32_t RootEnd = 210;
inline constexpr std::int32_t FolderStart = 300;
inline constexpr std::int32_t FolderEnd = 310;
inline constexpr std::int32_t FileStart = 400;
inline constexpr std::int32_t FileEnd = 410;

// No stored name or path is longer: Windows paths end at 32,767 characters.
inline constexpr std::size_t MaxName = 32767;

} // namespace qv::DatabaseRecord
