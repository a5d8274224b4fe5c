#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

// "无法写入到 <path>": the INI file cannot be written.
class EIniFileException : public std::runtime_error
{
  public:
    explicit EIniFileException(const std::string& path) : std::runtime_error("无法写入到 " + path) {}
};

// A small INI (profile) file held in memory: sections of key=value lines. Section and key names
// compare with ASCII case folding; sections and keys keep the order in which they first came.
// Reading a missing or unreadable file gives an empty file, as the profile functions do.
// Changes reach the disk only through UpdateFile, which writes CRLF lines atomically.
// Lookups go through hash indices, so that parsing and reading stay linear in the file's size.
class IniFile
{
  public:
    // Reads the file at the drive path, if there is one.
    explicit IniFile(std::string drivePath);

    // Parses INI text in place of the current content. Lines end with LF, CRLF or a lone CR.
    void SetText(std::string_view text);
    std::string GetText() const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A decimal number, or hexadecimal after 0x, 0X or $, optionally signed; anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const; // key names in order
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    // Raises EIniFileException when the file cannot be written; the old file then stays intact.
    void UpdateFile() const;

    const std::string& FileName() const { return m_fileName; }

    // The profile functions' integer conversion, shared with callers that read numbers as text.
    static bool ParseInteger(std::string_view text, int& value);

  private:
    struct Entry
    {
        std::string key;
        std::string value;
    };
    // Names folded to upper-case ASCII -> position in the list.
    using Index = std::unordered_map<std::string, std::size_t>;
    struct Section
    {
        std::string name;
        std::vector<Entry> entries;
        Index keys;

        const Entry* Find(std::string_view key) const;
        Entry* Find(std::string_view key);
        // Adds the key unless it is there; the entry of that key either way.
        Entry& Get(std::string_view key, bool& added);
        void Erase(std::string_view key);
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    Section& GetOrAddSection(std::string_view name);

    std::string m_fileName;
    std::vector<Section> m_sections;
    Index m_sectionIndex;
};

} // namespace qv
