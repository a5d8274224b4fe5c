#pragma once

#include "engine/search/SameFileKey.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

// The search settings that decide a pair.
struct MatchOptions
{
    bool ScanForImages = false;
    bool ScanForFiles = false;
    std::int32_t MaxErrors = 20;
    bool CheckImgRatio = false;
    double ImgRatioDiff = 0.03;
    bool CheckSet = false;
};

// One compare-list entry as the matcher sees it. The matcher copies what it needs, so the
// pointed-to data only has to live during construction.
struct MatchEntry
{
    const std::uint8_t* Signature = nullptr; // 100 bytes, or none for a non-picture
    double Ratio = 0;
    std::int32_t CRC = 0;
    std::int32_t Size = 0;
    SameFileKey File; // which file on disk the entry denotes
    std::string_view Name;
    bool Active = false; // present and with analysis data
};

struct PairMatch
{
    std::uint32_t Inner = 0; // position in the inner list
    std::int32_t Errors = 0;
    bool ExactMatch = false;
    friend bool operator==(const PairMatch&, const PairMatch&) = default;
};

// The built-in pair test over contiguous copies of the compared fields. For every outer entry
// it yields exactly the inner entries that the plain pair-by-pair loop would accept, in inner
// order, with their distance and exact flag. Cheap lower bounds of the distance reject most
// pairs before the distance itself is computed.
class DupeMatcher
{
  public:
    DupeMatcher(const MatchOptions& options, std::span<const MatchEntry> inner, std::span<const MatchEntry> outer);

    std::size_t OuterCount() const noexcept { return m_outer.size(); }

    // False when the outer entry takes no part or cannot match anything under the options.
    bool OuterCanMatch(std::size_t outer) const noexcept;

    // Appends the matches of one outer entry in inner order. Safe to call from several threads.
    void MatchOuter(std::size_t outer, std::vector<PairMatch>& out) const;

  private:
    enum class Kind : std::uint8_t { None, Picture, File };

    struct Outer
    {
        Kind kind = Kind::None;
        std::uint32_t sig = 0; // index into m_outerSig
        double ratio = 0;
        std::int32_t crc = 0;
        std::int32_t size = 0;
        SameFileKey file;
        std::uint32_t nameOff = 0;
        std::uint32_t nameLen = 0;
        std::int32_t total = 0;
        std::uint8_t proj[20] = {};
    };

    struct FileRef
    {
        std::uint32_t pos;
        SameFileKey file;
    };

    std::string_view NameAt(std::uint32_t off, std::uint32_t len) const noexcept
    {
        return std::string_view(m_names).substr(off, len);
    }
    std::uint32_t AddName(std::string_view name);
    void MatchPicture(const Outer& s, std::vector<PairMatch>& out) const;
    void MatchFile(const Outer& s, std::vector<PairMatch>& out) const;

    MatchOptions m_options;
    std::string m_names;
    std::vector<Outer> m_outer;
    std::vector<std::uint8_t> m_outerSig;

    // Inner pictures, in inner order (index k), except for the projections: those are sorted by
    // the sum of all cells, so that only a slice of them can be near an outer signature, and
    // stored dimension by dimension; m_sortedK maps their order back to k.
    std::size_t m_picCount = 0;
    std::size_t m_projStride = 0;
    std::vector<std::uint8_t> m_proj;
    std::vector<std::int32_t> m_sortedTotal;
    std::vector<std::uint32_t> m_sortedK;
    std::vector<std::uint8_t> m_picSig;
    std::vector<std::uint32_t> m_picPos;
    std::vector<double> m_picRatio;
    std::vector<std::int32_t> m_picCRC;
    std::vector<std::int32_t> m_picSize;
    std::vector<SameFileKey> m_picFile;
    std::vector<std::uint32_t> m_picNameOff;
    std::vector<std::uint32_t> m_picNameLen;

    // Inner non-pictures by CRC and size, each list in inner order.
    std::unordered_map<std::uint64_t, std::vector<FileRef>> m_files;
};

} // namespace qv
