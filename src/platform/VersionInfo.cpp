/*
 * Pulls a version block out of a section of an ELF file and answers queries from it. The
 * VersionInfo constructor does the parsing once: ReadElfSection checks the ident bytes and picks
 * the 32- or 64-bit layout, ReadSectionOf finds the section by name, and ParseVersionBlock splits
 * its bytes into items. A failure on that path leaves the block unset, so the text getters then
 * return empty strings instead of an error. The file date is independent of the block and is read
 * from the path at each call.
 */
#include "platform/VersionInfo.h"

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::string_view kMagic = "QVVERSION1";
constexpr std::size_t kMaxVersionBlock = 64 * 1024;

// Accepts exactly four decimal numbers of at most 65535, so "1.2.3", "1..2.3" and "1.2.3.4.5" all
// fail. On failure out may already hold the leading parts.
bool ParseFixed(std::string_view text, std::array<std::uint16_t, 4>& out)
{
    std::size_t part = 0;
    unsigned value = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.') {
            if (!digits || part == 3)
                return false;
            out[part++] = static_cast<std::uint16_t>(value);
            value = 0;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            // Tested after each digit, so value never passes 655359 and cannot overflow however
            // long the text is.
            if (value > 0xFFFF)
                return false;
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits || part != 3)
        return false;
    out[3] = static_cast<std::uint16_t>(value);
    return true;
}

std::string FormatFixed(const std::array<std::uint16_t, 4>& v)
{
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// A program file opened for random reads; regular files only.
class ElfFile
{
  public:
    explicit ElfFile(const std::string& hostPath)
    {
        // The file type is known only after opening, so O_NONBLOCK keeps a FIFO without a writer
        // from hanging the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
        m_fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st = {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_size = m_fd >= 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    ~ElfFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Reads exactly size bytes at offset; false when they are not all in the file.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const
    {
        // Offsets and sizes come from the file's own headers; offset + size could wrap around, the
        // subtraction cannot.
        if (offset > m_size || size > m_size - offset)
            return false;
        auto* out = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file has become shorter than the size noted at opening.
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// One body serves both ELF classes, as their headers differ only in layout and field widths.
// Fields are used as read, without byte swapping, so the caller admits little-endian files only.
template <class Ehdr, class Shdr>
std::optional<std::string> ReadSectionOf(const ElfFile& file, std::string_view name, std::size_t maxSize)
{
    Ehdr header{};
    if (!file.ReadAt(0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) || header.e_shoff == 0)
        return std::nullopt;
    Shdr first{};
    if (!file.ReadAt(header.e_shoff, &first, sizeof first))
        return std::nullopt;
    // In ELF, a section count too large for e_shnum is stored as 0 there and kept in sh_size of
    // section 0; a large name-table index likewise moves to its sh_link.
    std::uint64_t count = header.e_shnum;
    std::uint64_t namesIndex = header.e_shstrndx;
    if (count == 0)
        count = first.sh_size; // extended numbering
    if (namesIndex == SHN_XINDEX)
        namesIndex = first.sh_link;
    // Bounds the allocation below to 65536 headers, 4 MiB in the 64-bit layout. A count of 0 fails
    // too, as no index is below it.
    if (count > 65536 || namesIndex >= count)
        return std::nullopt;
    std::vector<Shdr> sections(static_cast<std::size_t>(count));
    if (!file.ReadAt(header.e_shoff, sections.data(), sections.size() * sizeof(Shdr)))
        return std::nullopt;

    const Shdr& names = sections[static_cast<std::size_t>(namesIndex)];
    if (names.sh_size > 1024 * 1024)
        return std::nullopt;
    std::string nameTable(static_cast<std::size_t>(names.sh_size), '\0');
    if (!file.ReadAt(names.sh_offset, nameTable.data(), nameTable.size()))
        return std::nullopt;
    for (const Shdr& s : sections) {
        // An offset beyond the name table would point outside the buffer, and a NOBITS section has
        // no bytes in the file. A last name without a NUL still ends at the string's own
        // terminator.
        if (s.sh_name >= nameTable.size() || s.sh_type == SHT_NOBITS)
            continue;
        if (std::string_view(nameTable.c_str() + s.sh_name) != name)
            continue;
        // The first section of that name decides; a later one with the same name is not tried.
        if (s.sh_size > maxSize)
            return std::nullopt;
        std::string content(static_cast<std::size_t>(s.sh_size), '\0');
        if (!file.ReadAt(s.sh_offset, content.data(), content.size()))
            return std::nullopt;
        return content;
    }
    return std::nullopt;
}

} // namespace

// Splits at NUL bytes first and checks afterwards. Magic, two versions, "K", "V" and the closing
// empty key make six items. Keys sit at indexes 3, 5 and so on, so the count is even right after a
// key and odd after a value, which lets an empty value pass without closing the table. Bytes after
// the closing key are ignored.
std::optional<VersionBlock> ParseVersionBlock(std::string_view bytes)
{
    std::vector<std::string_view> items;
    while (!bytes.empty()) {
        const auto nul = bytes.find('\0');
        if (nul == std::string_view::npos)
            return std::nullopt;
        items.push_back(bytes.substr(0, nul));
        bytes.remove_prefix(nul + 1);
        // An empty key after the fixed part closes the table.
        if (items.size() > 3 && items.size() % 2 == 0 && items.back().empty())
            break;
    }
    // Four items are the least: magic, two versions and the closing key. The last two tests reject
    // a table that runs out before its closing key.
    if (items.size() < 4 || items[0] != kMagic || !items.back().empty() || items.size() % 2 != 0)
        return std::nullopt;
    VersionBlock block;
    if (!ParseFixed(items[1], block.fixedProductVersion) || !ParseFixed(items[2], block.fixedFileVersion))
        return std::nullopt;
    // The bound leaves out the closing key: with six items only i = 3 runs.
    for (std::size_t i = 3; i + 1 < items.size(); i += 2)
        block.strings.emplace_back(std::string(items[i]), std::string(items[i + 1]));
    return block;
}

std::optional<std::string> ReadElfSection(const std::string& hostPath, std::string_view name, std::size_t maxSize)
{
    const ElfFile file(hostPath);
    unsigned char ident[EI_NIDENT] = {};
    if (!file.IsOpen() || !file.ReadAt(0, ident, sizeof ident))
        return std::nullopt;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return ReadSectionOf<Elf64_Ehdr, Elf64_Shdr>(file, name, maxSize);
    if (ident[EI_CLASS] == ELFCLASS32)
        return ReadSectionOf<Elf32_Ehdr, Elf32_Shdr>(file, name, maxSize);
    return std::nullopt;
}

VersionInfo::VersionInfo(const std::string& hostPath) : m_hostPath(hostPath)
{
    if (const auto section = ReadElfSection(hostPath, kVersionSectionName, kMaxVersionBlock))
        m_block = ParseVersionBlock(*section);
}

// The comparison is case-sensitive, and the first of duplicate keys wins.
std::string VersionInfo::GetString(std::string_view key) const
{
    if (m_block)
        for (const auto& [k, v] : m_block->strings)
            if (k == key)
                return v;
    return {};
}

std::string VersionInfo::ProductVersion() const
{
    std::string v = GetString("ProductVersion");
    // A key present with an empty value also falls back to the fixed numbers.
    if (v.empty() && m_block)
        v = FormatFixed(m_block->fixedProductVersion);
    return v;
}

std::string VersionInfo::FileVersion() const
{
    std::string v = GetString("FileVersion");
    if (v.empty() && m_block)
        v = FormatFixed(m_block->fixedFileVersion);
    return v;
}

TDateTime VersionInfo::FileDate() const
{
    struct stat st = {};
    if (::stat(m_hostPath.c_str(), &st) != 0)
        return 0;
    return DateTimeFromUnixLocal(st.st_mtime);
}

} // namespace qv
