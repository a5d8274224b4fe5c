// The search against the plain loop of tests/util/ReferenceDupeSearch.h on two trees made
// alike: groups, members with distance and exact flag, counts, every file's flags and the
// sequence of events must be the same.

#include "util/ReferenceDupeSearch.h"
#include "util/SyntheticCatalog.h"

#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace qvtest;

namespace {

// The matcher gathers a picture's candidates from the pictures whose signature sums lie near its
// own, in chunks of 4096. At 20000 files those of the middling sums fill more than one chunk (at
// 10000 none does), so a picture's matches are gathered across chunks too. Sanitizer builds run
// unoptimised; they check memory use, not scale, and stay within one chunk.
#if defined(__OPTIMIZE__)
constexpr std::size_t kFiles = 20000;
#else
constexpr std::size_t kFiles = 2500;
#endif

// What the progress handlers do while the search runs: Tree flags files missing, then runs a
// nested run that rewrites analysis data; Settings changes search settings.
enum class Meddling { None, Tree, Settings };

struct Scenario
{
    const char* Name;
    TBaseCompareOption Option;
    bool CompareIsParent;
    bool Images;
    bool Files;
    bool CheckRatio;
    double RatioDiff;
    std::int32_t MaxErrors;
    bool CheckSet;
    bool MarkIfCRC;
    bool FoundHandler;
    int Workers;
    Meddling Meddle = Meddling::None;
    std::size_t Count = 0;    // 0: kFiles, a quarter of it when the handlers meddle
    double WideShare = 0.002; // share of signatures with bytes outside 0..3
};

void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.Name;
}

// What a window might do from its handlers, done alike to both trees.
struct Meddler
{
    std::vector<TTWFileNode*> Entries;
    TTWCatalogManager* Manager = nullptr;
    Meddling Kind = Meddling::None;
    int Calls = 0;

    void Progress()
    {
        ++Calls;
        if (Kind == Meddling::Settings) {
            // Read as they stand at each match: the matcher goes on.
            if (Calls == 15) {
                Manager->CompareIsParent = !Manager->CompareIsParent;
                Manager->MarkIfCRC = !Manager->MarkIfCRC;
            }
            // Settings the matcher copied: the rest runs as the plain loop.
            if (Calls == 40) {
                Manager->MaxErrors -= 8;
                Manager->CheckSet = !Manager->CheckSet;
            }
            return;
        }
        if (Kind != Meddling::Tree)
            return;
        if (Calls == 20) {
            // The review's deletion flags marked files missing.
            for (std::size_t k = 0; k < Entries.size(); k += 37)
                Entries[k]->Missing = true;
        }
        if (Calls == 60) {
            // A nested run rewrites analysis data.
            qv::RunGuard run(Manager->Runs(), qv::RunKind::Analysis);
            for (std::size_t k = 5; k + 1 < Entries.size(); k += 53) {
                Entries[k]->Signature = Entries[k + 1]->Signature;
                Entries[k]->CRC = Entries[k + 1]->CRC;
                Entries[k]->Size = Entries[k + 1]->Size;
            }
        }
    }
};

void Configure(TTWCatalogManager& m, const Scenario& s)
{
    m.BCListOption = s.Option;
    m.CompareIsParent = s.CompareIsParent;
    m.ScanForImages = s.Images;
    m.ScanForFiles = s.Files;
    m.CheckImgRatio = s.CheckRatio;
    m.ImgRatioDiff = s.RatioDiff;
    m.MaxErrors = s.MaxErrors;
    m.CheckSet = s.CheckSet;
    m.MarkIfCRC = s.MarkIfCRC;
}

void RunScenario(const Scenario& s, std::uint64_t seed)
{
    SyntheticOptions so;
    // Once the handlers have meddled, both sides run the plain loop: a smaller tree will do.
    so.Count = s.Count ? s.Count : s.Meddle != Meddling::None ? kFiles / 4 : kFiles;
    so.Seed = seed;
    so.WideShare = s.WideShare;
    const std::vector<SyntheticFile> files = MakeSyntheticFiles(so);
    TreeLayout layout;
    layout.Seed = seed + 1;

    TTWCatalogManager refManager;
    TTWCatalogManager manager;
    FillManager(refManager, files, layout);
    FillManager(manager, files, layout);
    Configure(refManager, s);
    Configure(manager, s);
    const std::vector<TTWFileNode*> refEntries = AllEntries(refManager);
    const std::vector<TTWFileNode*> entries = AllEntries(manager);
    ASSERT_EQ(refEntries.size(), entries.size());
    std::unordered_map<const TTWFileNode*, std::size_t> refIndex;
    std::unordered_map<const TTWFileNode*, std::size_t> index;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        refIndex[refEntries[k]] = k;
        index[entries[k]] = k;
    }

    // The plain loop.
    Meddler refMeddler{refEntries, &refManager, s.Meddle};
    std::vector<std::string> refLog;
    RefEvents events;
    events.OnProgress = [&](std::int32_t current, std::int32_t max) {
        refLog.push_back("P " + std::to_string(current) + "/" + std::to_string(max));
        refMeddler.Progress();
    };
    if (s.FoundHandler)
        events.OnFound = [&](const RefGroup& g) {
            refLog.push_back("F " + std::to_string(refIndex.at(g.File)) + " " + std::to_string(g.Members.size()));
        };
    const RefResult expected = ReferenceFindDupes(refManager, events);

    // The search.
    Meddler meddler{entries, &manager, s.Meddle};
    std::vector<std::string> log;
    std::vector<TTWState> states;
    manager.SetSearchWorkers(s.Workers);
    manager.OnStateChange = [&](TObject*, TTWState state) { states.push_back(state); };
    manager.OnDupeProgress = [&](std::int32_t current, std::int32_t max) {
        log.push_back("P " + std::to_string(current) + "/" + std::to_string(max));
        meddler.Progress();
    };
    if (s.FoundHandler)
        manager.OnDupeFound = [&](TTWDupeParent* g) {
            log.push_back("F " + std::to_string(index.at(g->FileNode)) + " " + std::to_string(g->Children.size()));
        };
    int boxes = 0;
    auto previous = qv::SetMessageBoxHook([&](const qv::MessageBoxRequest&) {
        ++boxes;
        return static_cast<int>(qv::mrOk);
    });
    std::int32_t groupCount = -1, dupeCount = -1, markedCount = -1;
    TDateTime elapsed = -1;
    manager.FindDupes(groupCount, dupeCount, markedCount, elapsed);
    qv::SetMessageBoxHook(previous);

    EXPECT_EQ(boxes, expected.NothingToCompare ? 1 : 0);
    EXPECT_EQ(groupCount, expected.GroupCount);
    EXPECT_EQ(dupeCount, expected.DupeCount);
    EXPECT_EQ(markedCount, expected.MarkedCount);
    EXPECT_GE(elapsed, 0.0);
    EXPECT_EQ(states, (std::vector<TTWState>{stSearching, stIdle}));
    EXPECT_TRUE(manager.CompareListA.empty() && manager.CompareListB.empty());
    EXPECT_GT(expected.DupeCount, s.Files && !s.Images ? 0 : 20) << "the scenario should find duplicates";
    ASSERT_EQ(manager.DupeGroups.size(), expected.Groups.size());
    for (std::size_t g = 0; g < expected.Groups.size(); ++g) {
        const RefGroup& want = expected.Groups[g];
        const TTWDupeParent* got = manager.DupeGroups[g].get();
        ASSERT_EQ(index.at(got->FileNode), refIndex.at(want.File)) << "group " << g;
        ASSERT_EQ(got->Children.size(), want.Members.size()) << "group " << g;
        for (std::size_t c = 0; c < want.Members.size(); ++c) {
            const TTWDupeChild* child = got->Children[c];
            EXPECT_EQ(child->Parent, got);
            EXPECT_EQ(index.at(child->FileNode), refIndex.at(want.Members[c].File)) << "group " << g << " member " << c;
            EXPECT_EQ(child->Errors, want.Members[c].Errors) << "group " << g << " member " << c;
            EXPECT_EQ(child->ExactMatch, want.Members[c].ExactMatch) << "group " << g << " member " << c;
        }
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        ASSERT_EQ(entries[k]->Marked, refEntries[k]->Marked) << "entry " << k;
        ASSERT_EQ(entries[k]->Compared, refEntries[k]->Compared) << "entry " << k;
        ASSERT_EQ(entries[k]->Missing, refEntries[k]->Missing) << "entry " << k;
    }
    EXPECT_EQ(log, refLog);
}

class DupeSearchDifferential : public testing::TestWithParam<Scenario>
{
};

TEST_P(DupeSearchDifferential, SameResultsAsThePlainLoop)
{
    RunScenario(GetParam(), 1000 + static_cast<std::uint64_t>(GetParam().Option) * 10 + GetParam().CompareIsParent);
}

// name, option, parent, images, files, ratio, diff, max, set, mark, found handler, workers
INSTANTIATE_TEST_SUITE_P(
    Options, DupeSearchDifferential,
    testing::Values(
        Scenario{"CompareAllParent", bcCompareAll, true, true, true, true, 0.03, 20, true, true, true, -1},
        Scenario{"CompareAllChild", bcCompareAll, false, true, false, true, 0.03, 20, false, true, false, 3},
        Scenario{"NormalParent", bcNormal, true, true, true, true, 0.03, 20, false, true, false, 0},
        Scenario{"NormalChildNoRatio", bcNormal, false, true, true, false, 0.03, 12, true, true, true, 5},
        Scenario{"IgnoreOldFiles", bcIgnoreOld, true, false, true, true, 0.03, 20, false, true, true, 2},
        Scenario{"IgnoreOldChild", bcIgnoreOld, false, true, true, true, 0.05, 30, true, true, true, -1},
        Scenario{"TreeMeddling", bcCompareAll, true, true, true, true, 0.03, 20, false, true, true, 3, Meddling::Tree},
        Scenario{"SettingsChange", bcCompareAll, true, true, true, true, 0.03, 24, false, true, true, 3,
                 Meddling::Settings},
        // Past 255 the projection bound saturates; out-of-range bytes make large cell sums.
        Scenario{"WideLimit", bcCompareAll, false, true, false, true, 0.03, 300, true, true, true, 2, {}, 1000, 0.3}),
    [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.Name); });

} // namespace
