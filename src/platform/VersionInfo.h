#pragma once

#include "platform/DateTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The name of the program file's section that holds its version block.
inline constexpr char kVersionSectionName[] = ".qv_version";

// A version block: fixed version numbers (major, minor, release, build) and a string table.
// In the file it is text: the magic "QVVERSION1", the fixed product and file versions as
// "a.b.c.d", then key/value pairs, every item ending in a NUL byte, closed by an empty key.
struct VersionBlock
{
    std::array<std::uint16_t, 4> fixedProductVersion{};
    std::array<std::uint16_t, 4> fixedFileVersion{};
    std::vector<std::pair<std::string, std::string>> strings;
};

std::optional<VersionBlock> ParseVersionBlock(std::string_view bytes);

// The content of the named section of an ELF file, or nothing when the file is no readable ELF
// file, lacks the section, or the section is larger than maxSize.
std::optional<std::string> ReadElfSection(const std::string& hostPath, std::string_view name, std::size_t maxSize);

// The version block of a program file.
class VersionInfo
{
  public:
    explicit VersionInfo(const std::string& hostPath);

    bool HasVersionInfo() const { return m_block.has_value(); }
    // The string table's value of the key; empty when the key is absent.
    std::string GetString(std::string_view key) const;
    // The "ProductVersion" / "FileVersion" string, or the fixed numbers as "%d.%d.%d.%d".
    std::string ProductVersion() const;
    std::string FileVersion() const;
    // The file's modification time, or 0 when it cannot be read.
    TDateTime FileDate() const;

  private:
    std::string m_hostPath;
    std::optional<VersionBlock> m_block;
};

} // namespace qv
