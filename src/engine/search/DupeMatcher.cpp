/*
 * Finds, for one outer entry, the inner entries that count as its duplicates. The constructor
 * copies both lists into flat arrays: pictures get signatures, cell sums and projections, while
 * other files go into a hash table keyed by CRC and size. MatchOuter then sends a picture through
 * ever more costly tests and a plain file through one table lookup. Nothing is modified after
 * construction, which is what lets several threads match at once.
 */
#include "engine/search/DupeMatcher.h"

#include "engine/search/NumberedSeries.h"
#include "engine/search/ProjectionFilter.h"
#include "engine/search/SignatureDistance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

std::uint64_t FileKey(std::int32_t crc, std::int32_t size) noexcept
{
    // The size is made unsigned first; a negative one would otherwise be sign-extended over the
    // CRC half. CRC 1 with size -1 gives 0x00000001FFFFFFFF.
    return (std::uint64_t{static_cast<std::uint32_t>(crc)} << 32) | static_cast<std::uint32_t>(size);
}

// Candidates are gathered in chunks of this many inner entries.
constexpr std::size_t kChunk = 4096;

std::int32_t SignatureTotal(const std::uint8_t* signature) noexcept
{
    std::int32_t total = 0;
    for (std::size_t k = 0; k < kSignatureSize; ++k)
        total += signature[k];
    return total;
}

} // namespace

std::uint32_t DupeMatcher::AddName(std::string_view name)
{
    // An offset is stored rather than a view, since m_names may reallocate as later names are
    // appended.
    const auto off = static_cast<std::uint32_t>(m_names.size());
    m_names.append(name);
    return off;
}

DupeMatcher::DupeMatcher(const MatchOptions& options, std::span<const MatchEntry> inner,
                         std::span<const MatchEntry> outer)
    : m_options(options)
{
    // Counts with the same condition as the filling loop below; the arrays sized from this count
    // rely on the two agreeing.
    std::size_t pictures = 0;
    for (const MatchEntry& e : inner)
        pictures += (e.Active && e.Signature) ? 1 : 0;

    m_picCount = pictures;
    // Rounds up to whole blocks, so each dimension's row ends on a block boundary. With a block of
    // 32, 70 pictures would give a stride of 96.
    m_projStride = (pictures + kProjectionBlock - 1) / kProjectionBlock * kProjectionBlock;
    m_proj.assign(kProjectionDims * m_projStride, 0);
    // Bytes past kSignatureSize stay zero here and in m_outerSig, so the padding is equal in any
    // pair.
    m_picSig.assign(pictures * kPaddedSignatureSize, 0);
    m_picPos.reserve(pictures);
    m_picRatio.reserve(pictures);
    m_picCRC.reserve(pictures);
    m_picSize.reserve(pictures);
    m_picFile.reserve(pictures);
    m_picNameOff.reserve(pictures);
    m_picNameLen.reserve(pictures);

    for (std::size_t pos = 0; pos < inner.size(); ++pos) {
        const MatchEntry& e = inner[pos];
        if (!e.Active)
            continue;
        // Entries without a signature can match only by CRC and size, and a CRC of 0 does not
        // identify a file, so those are left out.
        if (!e.Signature) {
            if (e.CRC != 0)
                m_files[FileKey(e.CRC, e.Size)].push_back({static_cast<std::uint32_t>(pos), e.File});
            continue;
        }
        // k numbers the pictures alone, and m_picPos leads back to the inner list: for picture,
        // file, picture, the second picture has k 1 and position 2.
        const std::size_t k = m_picPos.size();
        std::memcpy(&m_picSig[k * kPaddedSignatureSize], e.Signature, kSignatureSize);
        m_picPos.push_back(static_cast<std::uint32_t>(pos));
        m_picRatio.push_back(e.Ratio);
        m_picCRC.push_back(e.CRC);
        m_picSize.push_back(e.Size);
        m_picFile.push_back(e.File);
        m_picNameOff.push_back(AddName(e.Name));
        m_picNameLen.push_back(static_cast<std::uint32_t>(e.Name.size()));
    }

    std::vector<std::int32_t> totals(pictures);
    for (std::size_t k = 0; k < pictures; ++k)
        totals[k] = SignatureTotal(&m_picSig[k * kPaddedSignatureSize]);
    m_sortedK.resize(pictures);
    for (std::size_t k = 0; k < pictures; ++k)
        m_sortedK[k] = static_cast<std::uint32_t>(k);
    // Totals of 900, 300 and 500 give m_sortedK 1, 2, 0 and m_sortedTotal 300, 500, 900.
    std::stable_sort(m_sortedK.begin(), m_sortedK.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return totals[x] < totals[y]; });
    m_sortedTotal.resize(pictures);
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::uint32_t k = m_sortedK[i];
        m_sortedTotal[i] = totals[k];
        std::array<std::uint8_t, kProjectionDims> proj{};
        SignatureProjection(&m_picSig[std::size_t{k} * kPaddedSignatureSize], proj.data());
        for (std::size_t d = 0; d < kProjectionDims; ++d)
            m_proj[d * m_projStride + i] = proj[d];
    }

    std::size_t outerPictures = 0;
    for (const MatchEntry& e : outer)
        outerPictures += (e.Active && e.Signature) ? 1 : 0;
    // Sized for all active pictures; when the options rule pictures out, the slots stay unused
    // because sigIndex advances only for entries that are kept.
    m_outerSig.assign(outerPictures * kPaddedSignatureSize, 0);
    m_outer.resize(outer.size());
    std::uint32_t sigIndex = 0;
    for (std::size_t r = 0; r < outer.size(); ++r) {
        const MatchEntry& e = outer[r];
        Outer& o = m_outer[r];
        // The entry keeps Kind::None, which OuterCanMatch reports as unable to match.
        if (!e.Active)
            continue;
        o.ratio = e.Ratio;
        o.crc = e.CRC;
        o.size = e.Size;
        o.file = e.File;
        if (e.Signature) {
            // A picture pairs only with pictures, and only when pictures are compared at all.
            if (!m_options.ScanForImages || m_options.MaxErrors <= 0 || m_picCount == 0)
                continue;
            o.kind = Kind::Picture;
            o.sig = sigIndex++;
            std::memcpy(&m_outerSig[o.sig * kPaddedSignatureSize], e.Signature, kSignatureSize);
            SignatureProjection(e.Signature, o.proj);
            o.total = SignatureTotal(e.Signature);
            o.nameOff = AddName(e.Name);
            o.nameLen = static_cast<std::uint32_t>(e.Name.size());
        } else if (m_options.ScanForFiles && e.CRC != 0) {
            o.kind = Kind::File;
        }
    }
}

bool DupeMatcher::OuterCanMatch(std::size_t outer) const noexcept
{
    return outer < m_outer.size() && m_outer[outer].kind != Kind::None;
}

void DupeMatcher::MatchOuter(std::size_t outer, std::vector<PairMatch>& out) const
{
    if (outer >= m_outer.size())
        return;
    const Outer& s = m_outer[outer];
    if (s.kind == Kind::Picture)
        MatchPicture(s, out);
    else if (s.kind == Kind::File)
        MatchFile(s, out);
}

// Narrows the inner pictures in order of cost: slice by cell sum, projection bound, file identity
// and ratio, then the full distance. Survivors are put back into inner order before the name test
// and output.
void DupeMatcher::MatchPicture(const Outer& s, std::vector<PairMatch>& out) const
{
    // At least 1 here, since the constructor makes no outer entry a Picture otherwise; the
    // threshold below therefore cannot go negative before it is narrowed to a byte.
    const std::int32_t maxErrors = m_options.MaxErrors;
    // A pair can only match when the bound is below MaxErrors; bounds are capped at 255.
    const auto threshold = static_cast<std::uint8_t>(std::min<std::int32_t>(maxErrors - 1, 255));
    const std::uint8_t* sig = &m_outerSig[std::size_t{s.sig} * kPaddedSignatureSize];
    const std::string_view name = NameAt(s.nameOff, s.nameLen);

    // The distance is at least the gap between the sums of all cells, so only the slice of
    // inner pictures whose sum lies within MaxErrors - 1 of this one can match.
    const std::int64_t low = std::int64_t{s.total} - maxErrors + 1;
    // For a sum of 5000 and MaxErrors 20 the slice runs from 4981 to 5019. The 64-bit arithmetic
    // keeps a huge MaxErrors from overflowing.
    const std::int64_t high = std::int64_t{s.total} + maxErrors - 1;
    const auto first = static_cast<std::size_t>(std::lower_bound(m_sortedTotal.begin(), m_sortedTotal.end(), low,
                                                                 [](std::int32_t t, std::int64_t v) { return t < v; }) -
                                                m_sortedTotal.begin());
    const auto last = static_cast<std::size_t>(std::upper_bound(m_sortedTotal.begin(), m_sortedTotal.end(), high,
                                                                [](std::int64_t v, std::int32_t t) { return v < t; }) -
                                               m_sortedTotal.begin());

    struct Near
    {
        std::uint32_t k;
        std::int32_t errors;
    };
    std::vector<Near> near;
    std::array<std::uint32_t, kChunk> found;
    // Rounding down to a block start may let in entries below first; their sums differ by at least
    // MaxErrors, so the distance test still rejects them. A chunk spans at most kChunk entries,
    // which is what found can hold.
    for (std::size_t begin = first / kProjectionBlock * kProjectionBlock; begin < last; begin += kChunk) {
        const std::size_t end = std::min(begin + kChunk, last);
        const std::size_t n =
            FilterByProjection(m_proj.data(), m_projStride, begin, end, s.proj, threshold, found.data());
        for (std::size_t c = 0; c < n; ++c) {
            const std::uint32_t k = m_sortedK[found[c]];
            if (IsSameFile(m_picFile[k], s.file))
                continue;
            // The negated <= also rejects a pair when a ratio is NaN, which a plain > would let
            // through.
            if (m_options.CheckImgRatio && !(std::fabs(m_picRatio[k] - s.ratio) <= m_options.ImgRatioDiff))
                continue;
            const std::int32_t errors = PaddedSignatureDistance(sig, &m_picSig[std::size_t{k} * kPaddedSignatureSize]);
            if (errors < maxErrors)
                near.push_back({k, errors});
        }
    }
    // Back into inner order, which is the order of the members.
    std::sort(near.begin(), near.end(), [](const Near& x, const Near& y) { return x.k < y.k; });

    for (const Near& m : near) {
        // Differing pictures whose names form a numbered series are not reported; at distance 0
        // the pair stays. Testing names last limits the string work to the few pairs left.
        if (m_options.CheckSet && m.errors > 0 && IsNumberedSeries(name, NameAt(m_picNameOff[m.k], m_picNameLen[m.k])))
            continue;
        // A CRC of 0 never makes a pair exact, even when both sides have it.
        const bool exact = m_picCRC[m.k] == s.crc && s.crc != 0 && m_picSize[m.k] == s.size;
        out.push_back({m_picPos[m.k], m.errors, exact});
    }
}

void DupeMatcher::MatchFile(const Outer& s, std::vector<PairMatch>& out) const
{
    // Uses find because operator[] could insert a key, which a const method shared by threads must
    // not do.
    const auto it = m_files.find(FileKey(s.crc, s.size));
    if (it == m_files.end())
        return;
    // Equal CRC and size is the whole test, so each pair is exact with distance 0. An entry for
    // the same file on disk is skipped, so a file present in both lists does not match itself.
    for (const FileRef& f : it->second)
        if (!IsSameFile(f.file, s.file))
            out.push_back({f.pos, 0, true});
}

} // namespace qv
