/*
 * Parses INI text into ordered sections and entries, answers lookups from hash indices, and turns
 * the result back into text. The constructor reads the file once through ReadWholeFile and
 * SetText; later calls work in memory until UpdateFile writes what GetText builds. Each index maps
 * a folded name to a position in its list, so adding goes through GetOrAddSection or Section::Get
 * and removal through EraseIndexed, which keep list and index in step. Pointers and references to
 * sections and entries last only until their list next grows or shrinks.
 */
#include "platform/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/InputFile.h"

#include <cstdint>
#include <string>

namespace qv {

namespace {

// Checked before each read, so the text can pass this limit by less than one buffer; whatever
// follows in the file is ignored.
constexpr std::size_t kMaxIniFileSize = 16u * 1024 * 1024;

// Strips spaces and tabs only. SetText has already cut the line breaks off, and blanks inside the
// text stay. Text of nothing but blanks becomes empty.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The profile functions drop one pair of matching quotes around a value.
std::string_view Unquote(std::string_view s)
{
    // The size test keeps a lone quote from counting as both ends of a pair. Only the outer pair
    // goes: ""a"" becomes "a", while "a' stays as it is.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Gives the whole content or nothing: when a read fails half way, the part already gathered is
// thrown away, so that half a profile is never taken for a full one.
std::string ReadWholeFile(const std::string& drivePath)
{
    std::string text;
    try {
        InputFile file(drivePath);
        char buffer[65536];
        while (text.size() < kMaxIniFileSize) {
            const std::size_t n = file.Read(buffer, sizeof buffer);
            if (n == 0)
                break;
            text.append(buffer, n);
        }
    } catch (const std::exception&) {
        // A missing or unreadable profile reads as empty.
        text.clear();
    }
    return text;
}

// A line break inside a name or value would let stored text add lines of its own; the profile
// format cannot hold one, so the text ends before it.
std::string_view OneLine(std::string_view s)
{
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

IniFile::IniFile(std::string drivePath) : m_fileName(std::move(drivePath))
{
    // Uses the member, since the parameter has been moved from by now.
    SetText(ReadWholeFile(m_fileName));
}

// The old content is cleared first, so text must not point into this object's own names or values.
// Comment lines, lines without "=" and lines before the first section header are not stored, so
// GetText does not give them back.
void IniFile::SetText(std::string_view text)
{
    m_sections.clear();
    m_sectionIndex.clear();
    // Points into m_sections, which may move when a section is added. That happens only at a
    // header line, and the same statement sets the pointer anew.
    Section* current = nullptr;
    while (!text.empty()) {
        // A lone CR ends a line as LF and CRLF do: writing cuts values there, so reading must too.
        const auto eol = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, eol);
        std::size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        // Takes CRLF as one line end. In "a=1\r\nb=2" the CR is at 3, next becomes 4, finds the LF
        // there and moves on to 5, where "b" starts.
        if (eol != std::string_view::npos && text[eol] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
        line = Trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // For "[ Main ] x" the bracket is at 7, so six characters after the "[" are taken and
            // trimmed to "Main". Without a "]" the rest of the line is the name. A section that
            // comes twice is continued, not started again.
            current = &GetOrAddSection(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            continue;
        }
        const auto eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, eq));
        if (key.empty())
            continue;
        // The first of two equal keys wins, as with the profile functions.
        bool added = false;
        Entry& entry = current->Get(key, added);
        // Blanks are trimmed before the quotes are removed, so blanks inside the quotes survive.
        // Only the first "=" splits the line: "a=b=c" gives the value "b=c".
        if (added)
            entry.value = std::string(Unquote(Trim(line.substr(eq + 1))));
    }
}

std::string IniFile::GetText() const
{
    std::string out;
    for (const Section& section : m_sections) {
        // A blank line goes between sections, none before the first.
        if (!out.empty())
            out += "\r\n";
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Entry& e : section.entries) {
            out += e.key;
            out += '=';
            out += e.value;
            out += "\r\n";
        }
    }
    return out;
}

const IniFile::Entry* IniFile::Section::Find(std::string_view key) const
{
    // The index holds folded names only, so each lookup must fold its key the same way; the
    // spelling to show stays in the entry.
    const auto it = keys.find(AsciiUpperCase(key));
    return it == keys.end() ? nullptr : &entries[it->second];
}

IniFile::Entry* IniFile::Section::Find(std::string_view key)
{
    // Casting const away is sound here, because this overload is only reached on a Section that is
    // not const.
    return const_cast<Entry*>(static_cast<const Section*>(this)->Find(key));
}

IniFile::Entry& IniFile::Section::Get(std::string_view key, bool& added)
{
    // The size before the push is the position the new entry will have. An existing key leaves
    // both index and list untouched and keeps its first spelling.
    const auto [it, inserted] = keys.try_emplace(AsciiUpperCase(key), entries.size());
    added = inserted;
    if (inserted)
        entries.push_back({std::string(key), {}});
    return entries[it->second];
}

namespace {

// Removes the named item from a list and its index; the items after it move up by one.
template <class List>
void EraseIndexed(List& list, std::unordered_map<std::string, std::size_t>& index, std::string_view name)
{
    const auto it = index.find(AsciiUpperCase(name));
    if (it == index.end())
        return;
    const std::size_t at = it->second;
    index.erase(it);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    // With A, B, C at 0, 1, 2, erasing B leaves C at list position 1, so its index entry must drop
    // from 2 to 1. This visits the whole index, so an erase costs time linear in its size.
    for (auto& [folded, position] : index)
        if (position > at)
            --position;
}

} // namespace

void IniFile::Section::Erase(std::string_view key)
{
    EraseIndexed(entries, keys, key);
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    const auto it = m_sectionIndex.find(AsciiUpperCase(name));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

IniFile::Section* IniFile::FindSection(std::string_view name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

IniFile::Section& IniFile::GetOrAddSection(std::string_view name)
{
    // Works as Section::Get does: the new position is recorded first, then the section is appended
    // at exactly that place.
    const auto [it, inserted] = m_sectionIndex.try_emplace(AsciiUpperCase(name), m_sections.size());
    if (inserted)
        m_sections.push_back({std::string(name), {}, {}});
    return m_sections[it->second];
}

// The default stands in for a missing section or key only; a key stored with an empty value gives
// the empty value.
std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    if (const Section* s = FindSection(section))
        if (const Entry* e = s->Find(key))
            return e->value;
    return std::string(def);
}

// Value is set only on success. The sign comes before the prefix, as in "-$10", which gives -16; a
// leading zero alone does not change the base, so "010" is ten.
bool IniFile::ParseInteger(std::string_view text, int& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Catches a sign or prefix with no digits after it, such as "-" or "0x".
    if (text.empty())
        return false;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F')
            digit = static_cast<unsigned>(AsciiUpper(c) - 'A' + 10);
        else
            return false;
        // "$1F" runs 0, 1, 1 * 16 + 15 = 31. The check after each digit keeps the magnitude within
        // 32 bits, so the next step cannot overflow 64 bits however long the text is.
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    // Decimal numbers must fit a signed 32-bit integer; hexadecimal ones may use all 32 bits.
    if (base == 10 && magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return false;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negating as unsigned avoids signed overflow: "-2147483648" has the magnitude 0x80000000,
    // which negates to itself and becomes the smallest int. "0xFFFFFFFF" becomes -1.
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    int value = 0;
    // The parser's result decides, not the number, so a stored 0 is returned as 0 and not replaced
    // by def.
    return ParseInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    // Any number but 0 is true. Words such as "true" are no numbers and give def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Cut where SetText would end the name: at a line break or the first "]". The search runs on
    // the uncut text, which is harmless, as substr stops at the end of the shorter one.
    section = OneLine(section).substr(0, section.find(']'));
    // SetText splits at the first "=", so a key cannot contain one: "a=b" is stored as "a". A
    // value may contain it.
    key = Trim(OneLine(key).substr(0, key.find('=')));
    value = OneLine(value);
    bool added = false;
    // A key already there keeps its place and spelling and only gets the new value.
    GetOrAddSection(section).Get(key, added).value = std::string(value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    return s && s->Find(key) != nullptr;
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            keys.push_back(e.key);
    return keys;
}

void IniFile::EraseSection(std::string_view section)
{
    EraseIndexed(m_sections, m_sectionIndex, section);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    if (Section* s = FindSection(section))
        s->Erase(key);
}

void IniFile::UpdateFile() const
{
    // Commit comes last, so a failure in building or writing the text skips it. Every standard
    // exception is turned into the one type callers expect, naming the profile.
    try {
        const std::string text = GetText();
        AtomicFileWriter writer(m_fileName);
        writer.Write(text.data(), text.size());
        writer.Commit();
    } catch (const std::exception&) {
        throw EIniFileException(m_fileName);
    }
}

} // namespace qv
