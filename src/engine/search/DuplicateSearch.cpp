/*
 * Searches two compare lists for duplicates and collects the matches into groups. FindDupes clears
 * the old groups, builds the lists and hands them to SearchCompareLists, which takes each file of
 * list B in turn and looks for partners in list A. Matches come either from a pipeline working on
 * copied entries or from a plain loop that reads the live entries, and both feed the same
 * recording step. Handlers run between outer files and may change entries or settings, so the
 * copies are checked again before each outer file that uses them.
 */
#include "engine/search/DupeMatchPipeline.h"
#include "engine/search/DupeMatcher.h"
#include "engine/search/PairDecision.h"
#include "engine/search/SameFileIds.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

namespace {

const char* const kNothingToCompare = "没有新的图片可以比较。             ";

TDateTime DaysSince(std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // A day has 86400 seconds, so 43.2 seconds become 0.0005.
    return seconds.count() / 86400.0;
}

// The matcher over copies of both lists, with its workers. It is given up for the plain loop
// as soon as something it copied could have changed: a run nested in a handler (a refresh or
// an analysis rewrites entries), other settings, or a bound OnFileCompare.
struct FastMatches
{
    // The last pipeline argument grows with the worker count: 3 workers give 64, and no workers
    // still give 16.
    FastMatches(const qv::MatchOptions& options, std::span<const qv::MatchEntry> inner,
                std::span<const qv::MatchEntry> outer, unsigned workers)
        : Options(options), Matcher(options, inner, outer), Pipeline(Matcher, workers, std::size_t{16} * (workers + 1))
    {
    }

    qv::MatchOptions Options;
    qv::DupeMatcher Matcher;
    // Declared after Matcher because it is built from it; members are destroyed in reverse order,
    // so the pipeline goes first.
    qv::DupeMatchPipeline Pipeline;
};

} // namespace

void TTWCatalogManager::FindDupes(std::int32_t& GroupCount, std::int32_t& DupeCount, std::int32_t& MarkedCount,
                                  TDateTime& Elapsed)
{
    // Comes before any reset, so if it throws, the old groups and the caller's counts stay as they
    // were.
    m_runs.CheckNoSearch("start a duplicate search");
    qv::RunGuard run(m_runs, qv::RunKind::Search);
    // A value left over from an earlier run would end the loop at its first outer file.
    Cancelled = false;
    qv::StateRun<TTWCatalogManager> state(*this, stSearching);
    const auto start = std::chrono::steady_clock::now();
    GroupCount = 0;
    DupeCount = 0;
    MarkedCount = 0;
    Elapsed = 0;
    try {
        {
            qv::RunFreeScope own(m_runs);
            ClearDupeGroups();
        }
        const bool sameLists = BuildCompareLists();
        // With one list empty there is no pair to test; the counts stay 0 and the run still ends
        // the normal way.
        if (CompareListA.empty() || CompareListB.empty())
            qv::MessageDlg(kNothingToCompare, qv::MsgDlgType::Error, qv::mbOK);
        else
            SearchCompareLists(sameLists, GroupCount, DupeCount, MarkedCount);
    } catch (...) {
        // The lists are cleared and Elapsed is set on both ways out; after an exception the counts
        // keep what was recorded up to then.
        ClearCompareLists();
        Elapsed = DaysSince(start);
        throw;
    }
    ClearCompareLists();
    state.Finish();
    Elapsed = DaysSince(start);
}

void TTWCatalogManager::SearchCompareLists(bool sameLists, std::int32_t& GroupCount, std::int32_t& DupeCount,
                                           std::int32_t& MarkedCount)
{
    const std::size_t countA = CompareListA.size();
    const std::size_t countB = CompareListB.size();

    qv::SameFileIds ids;
    // Learn needs both lists at once, since which files it looks up on disk depends on matches
    // across them; it must run before the calls to Of.
    ids.Learn(CompareListA, CompareListB);
    std::vector<qv::SameFileKey> idsA(countA);
    // Indexed like CompareListB, so a key stays at its place when the list entry is later set to
    // null.
    std::vector<qv::SameFileKey> idsB(countB);
    for (std::size_t i = 0; i < countA; ++i)
        idsA[i] = ids.Of(CompareListA[i]);
    for (std::size_t r = 0; r < countB; ++r)
        idsB[r] = ids.Of(CompareListB[r]);

    std::optional<FastMatches> fast;
    // A different count later on means that another run has started in between and may have
    // rewritten entries.
    const std::uint64_t runsAtStart = m_runs.Started();
    // A bound OnFileCompare may decide each pair itself, so no copies are made for the built-in
    // test.
    if (!OnFileCompare) {
        std::vector<qv::MatchEntry> inner(countA);
        std::vector<qv::MatchEntry> outer(countB);
        for (std::size_t i = 0; i < countA; ++i)
            inner[i] = qv::MatchEntryOf(CompareListA[i], idsA[i]);
        for (std::size_t r = 0; r < countB; ++r)
            outer[r] = qv::MatchEntryOf(CompareListB[r], idsB[r]);
        // A negative setting picks the default from the number of pairs, 6000000 for lists of 2000
        // and 3000; 0 is passed on as it is.
        const unsigned workers = m_searchWorkers >= 0 ? static_cast<unsigned>(m_searchWorkers)
                                                      : qv::DupeMatchPipeline::DefaultWorkers(countA * countB);
        fast.emplace(qv::MatchOptionsOf(*this), inner, outer, workers);
    }

    // Where each entry of the check list stands, for pruning when both lists hold the same files.
    std::unordered_map<const TTWFileNode*, std::size_t> positionInB;

    for (std::size_t r = 0; r < countB; ++r) {
        if (Cancelled)
            break;
        TTWFileNode* s = CompareListB[r];
        // Also skips the entries set to null by the pruning below and files that went missing
        // during the search.
        if (!qv::TakesPart(s))
            continue;
        if (OnDupeProgress) {
            // Calling a copy lets the handler rebind OnDupeProgress without replacing the object
            // that is running.
            const TDupeProgressEvent handler = OnDupeProgress;
            handler(static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(countB));
        }
        // Read after the progress handler, which may have changed the settings. Once given up, the
        // fast path is not built again in this search.
        const qv::MatchOptions options = qv::MatchOptionsOf(*this);
        if (fast && (OnFileCompare || m_runs.Started() != runsAtStart || !(options == fast->Options)))
            fast.reset();

        // The group is created by the first match, so a file without partners leaves no empty
        // group behind.
        TTWDupeParent* group = nullptr;
        auto record = [&](TTWFileNode* p, std::int32_t errors, bool exact) {
            if (!group) {
                DupeGroups.push_back(std::make_unique<TTWDupeParent>(s));
                group = DupeGroups.back().get();
                ++GroupCount;
            }
            TTWDupeChild* member = group->AddChild(p);
            member->Errors = errors;
            member->ExactMatch = exact;
            if (exact && MarkIfCRC) {
                (CompareIsParent ? s : p)->Marked = true;
                ++MarkedCount;
            }
            ++DupeCount;
        };

        if (fast) {
            for (const qv::PairMatch& m : fast->Pipeline.Take(r)) {
                // Inner is an index into list A, because the copies were made in its order.
                TTWFileNode* p = CompareListA[m.Inner];
                // Files flagged missing since the lists were built (the review's deletion).
                if (!p->Missing)
                    record(p, m.Errors, m.ExactMatch);
            }
        } else {
            for (std::size_t i = 0; i < countA; ++i) {
                TTWFileNode* p = CompareListA[i];
                // Leaves out the entry itself and any other entry that stands for the same file on
                // disk.
                if (p == s || !qv::TakesPart(p) || qv::IsSameFile(idsA[i], idsB[r]))
                    continue;
                bool areDupes = false;
                bool exact = false;
                // Starts true, so a handler that sets nothing leaves the decision to the built-in
                // test.
                bool doInherit = true;
                std::int32_t errors = 0;
                if (OnFileCompare) {
                    const TFileCompareEvent handler = OnFileCompare;
                    handler(p, s, areDupes, exact, doInherit, errors);
                }
                if (doInherit) {
                    // Drops whatever the handler wrote before the built-in test decides; the
                    // settings are read for each pair because the handler may have changed them.
                    errors = 0;
                    exact = false;
                    areDupes = qv::BuiltInPairTest(qv::MatchOptionsOf(*this), *s, *p, errors, exact);
                }
                if (areDupes)
                    record(p, errors, exact);
            }
        }

        if (group && OnDupeFound) {
            const TDupeFoundEvent handler = OnDupeFound;
            handler(group);
            if (sameLists) {
                // Built only when a first group needs it, then kept for the rest of the search.
                if (positionInB.empty())
                    for (std::size_t k = 0; k < countB; ++k)
                        positionInB.emplace(CompareListB[k], k);
                for (const TTWDupeChild* member : group->Children) {
                    const auto it = member ? positionInB.find(member->FileNode) : positionInB.end();
                    // Positions up to r have already had their turn. At r = 2, members at 1 and 5
                    // lead to pruning 5 only.
                    if (it == positionInB.end() || it->second <= r)
                        continue;
                    // Set to null rather than erased, so that positions, keys and the pipeline's
                    // indices stay aligned.
                    CompareListB[it->second] = nullptr;
                    if (fast)
                        fast->Pipeline.Drop(it->second);
                }
            }
        }
    }
}
