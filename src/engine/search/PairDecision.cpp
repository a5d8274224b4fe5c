/*
 * Decides whether two files match, and makes the copies of settings and entries that the matcher
 * works on. The pair test has two separate ways: two files with signatures are compared by
 * distance, two files without by CRC and size.
 */
#include "engine/search/PairDecision.h"

#include "engine/search/NumberedSeries.h"
#include "engine/search/SignatureDistance.h"
#include "engine/tree/TTWCatalogManager.h"

#include <cmath>

namespace qv {

// Copies the same six settings that operator== compares; a new one belongs in both, or a change to
// it during a search goes unnoticed.
MatchOptions MatchOptionsOf(const TTWCatalogManager& manager) noexcept
{
    MatchOptions o;
    o.ScanForImages = manager.ScanForImages;
    o.ScanForFiles = manager.ScanForFiles;
    o.MaxErrors = manager.MaxErrors;
    o.CheckImgRatio = manager.CheckImgRatio;
    o.ImgRatioDiff = manager.ImgRatioDiff;
    o.CheckSet = manager.CheckSet;
    return o;
}

bool operator==(const MatchOptions& a, const MatchOptions& b) noexcept
{
    // ImgRatioDiff compared bitwise-equal through ==, except that a NaN never equals itself,
    // which only makes the search fall back to the plain loop.
    return a.ScanForImages == b.ScanForImages && a.ScanForFiles == b.ScanForFiles && a.MaxErrors == b.MaxErrors &&
           a.CheckImgRatio == b.CheckImgRatio && a.ImgRatioDiff == b.ImgRatioDiff && a.CheckSet == b.CheckSet;
}

MatchEntry MatchEntryOf(const TTWFileNode* file, SameFileKey key) noexcept
{
    MatchEntry e;
    // An entry that takes no part is returned before Active is set.
    if (!TakesPart(file))
        return e;
    e.Signature = file->Signature.Get();
    e.Ratio = file->Ratio;
    e.CRC = file->CRC;
    e.Size = file->Size;
    e.File = key;
    e.Name = file->Name;
    e.Active = true;
    return e;
}

bool BuiltInPairTest(const MatchOptions& options, const TTWFileNode& s, const TTWFileNode& p, std::int32_t& errors,
                     bool& exact)
{
    // A CRC of 0 counts as unknown, so two such files never have the same content.
    const bool sameContent = p.CRC == s.CRC && s.CRC != 0 && p.Size == s.Size;
    if (options.ScanForImages && s.Signature && p.Signature) {
        // Written as a negated <= so that a NaN ratio is rejected too.
        if (options.CheckImgRatio && !(std::fabs(p.Ratio - s.Ratio) <= options.ImgRatioDiff))
            return false;
        // The cut-off only shortens distances that cannot match, so the full one decides alike.
        const std::int32_t distance = SignatureDistance(s.Signature.Get(), p.Signature.Get());
        // The limit itself is excluded: with MaxErrors 10 a distance of 9 matches and 10 does not.
        if (distance >= options.MaxErrors)
            return false;
        // At distance 0 the names are not looked at, so neighbours of a series with equal
        // signatures still match.
        if (options.CheckSet && distance > 0 && IsNumberedSeries(s.Name, p.Name))
            return false;
        errors = distance;
        exact = sameContent;
        return true;
    }
    // A file with a signature never matches one without, whatever their content.
    if (options.ScanForFiles && !s.Signature && !p.Signature && sameContent) {
        errors = 0;
        exact = true;
        return true;
    }
    return false;
}

} // namespace qv
