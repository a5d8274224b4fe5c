#pragma once

#include "engine/search/DupeMatcher.h"
#include "engine/tree/TTWFileNode.h"

#include <cstdint>

class TTWCatalogManager;

namespace qv {

// A file takes part in a search when it is present and has analysis data.
inline bool TakesPart(const TTWFileNode* file) noexcept
{
    return file && !file->Missing && (file->CRC != 0 || file->Signature);
}

// The search settings of the manager that decide a pair.
MatchOptions MatchOptionsOf(const TTWCatalogManager& manager) noexcept;
bool operator==(const MatchOptions& a, const MatchOptions& b) noexcept;

// What the matcher copies of a file entry.
MatchEntry MatchEntryOf(const TTWFileNode* file, SameFileKey key) noexcept;

// The built-in test of one pair (outer file s, inner file p), on the entries as they are now.
// `errors` and `exact` are set only when the pair matches.
bool BuiltInPairTest(const MatchOptions& options, const TTWFileNode& s, const TTWFileNode& p, std::int32_t& errors,
                     bool& exact);

} // namespace qv
