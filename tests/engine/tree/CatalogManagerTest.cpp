/*
 * Exercises the catalog manager and the run guards that protect its tree, mostly on small trees
 * built from the manager down: database, cataloged folder, folder, file. Order matters in the
 * handler tests, because a database copies the manager's handlers when it is added, and a
 * cataloged folder copies them from its database. Counting goes the other way, with folder results
 * added up into the cataloged folder, the database and the manager. The guard tests open a run in
 * an inner block, so leaving the block ends the run and the lines after it see freeing allowed
 * again.
 */
#include "engine/tree/EstimateTotalTime.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One recorded OnStateChange call. stateDuringCall is the sender's own State read inside the
// handler, which shows whether the new state was stored before or after the call.
struct StateCall
{
    TObject* sender;
    TTWState state;
    TTWState stateDuringCall;
};

} // namespace

TEST(CatalogManager, SettingsDefaults)
{
    const TTWCatalogManager m;
    EXPECT_FALSE(m.ScanForImages);
    EXPECT_FALSE(m.ScanForFiles);
    EXPECT_EQ(m.BCListOption, bcNormal);
    EXPECT_TRUE(m.CompareIsParent);
    EXPECT_EQ(m.MaxErrors, 20);
    EXPECT_FALSE(m.CheckImgRatio);
    EXPECT_DOUBLE_EQ(m.ImgRatioDiff, 0.03);
    EXPECT_FALSE(m.CheckSet);
    EXPECT_FALSE(m.MarkIfCRC);
    EXPECT_EQ(m.State, stIdle);
    EXPECT_FALSE(m.Cancelled);
    EXPECT_EQ(m.Counts, TTWCounts{});
    EXPECT_EQ(m.Catalogs.Count(), 0);
    EXPECT_TRUE(m.CompareListA.empty() && m.CompareListB.empty() && m.DupeGroups.empty() && m.SpamList.empty());
    // The handlers are joined by ||, so a single one bound by default fails the check.
    EXPECT_FALSE(m.OnAnalyzeFile || m.OnAnalyzeFileError || m.OnStateChange || m.OnFileCompare || m.OnDupeFound ||
                 m.OnDupeProgress);
}

// The names are compared exactly, so the trailing spaces in several of them are part of the
// expected text.
TEST(CatalogManager, StateNames)
{
    const TTWCatalogManager m;
    EXPECT_EQ(m.StateName(stIdle), "空闲");
    EXPECT_EQ(m.StateName(stLoading), "输入   ");
    EXPECT_EQ(m.StateName(stSaving), "Saving");
    EXPECT_EQ(m.StateName(stAnalyzing), "分析     ");
    EXPECT_EQ(m.StateName(stRefreshing), "好爽快    ");
    EXPECT_EQ(m.StateName(stCounting), "计算    ");
    EXPECT_EQ(m.StateName(stSearching), "开始查找     ");
}

// SetState must call the handler first and store the new state afterwards, and must do neither
// when the state is the same.
TEST(CatalogManager, HandlerSeesTheOldStateAndAnUnchangedStateFiresNothing)
{
    TTWCatalogManager m;
    std::vector<StateCall> calls;
    // The sender arrives as a plain TObject pointer, so the handler finds out by dynamic_cast
    // which of the three kinds of object is reporting and reads the State of that one.
    m.OnStateChange = [&](TObject* sender, TTWState state) {
        TTWState current = stIdle;
        if (auto* mm = dynamic_cast<TTWCatalogManager*>(sender))
            current = mm->State;
        else if (auto* c = dynamic_cast<TTWCatalog*>(sender))
            current = c->State;
        else if (auto* r = dynamic_cast<TTWRootNode*>(sender))
            current = r->State;
        calls.push_back({sender, state, current});
    };
    m.SetState(stIdle);
    EXPECT_TRUE(calls.empty());
    // Three calls but two reports: the repeated stAnalyzing is dropped, which leaves idle to
    // analyzing and analyzing to idle.
    m.SetState(stAnalyzing);
    m.SetState(stAnalyzing);
    m.SetState(stIdle);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].sender, &m);
    EXPECT_EQ(calls[0].state, stAnalyzing);
    EXPECT_EQ(calls[0].stateDuringCall, stIdle);
    EXPECT_EQ(calls[1].state, stIdle);
    EXPECT_EQ(calls[1].stateDuringCall, stAnalyzing);

    // A database and a cataloged folder report through their copies, naming themselves.
    calls.clear();
    // Added only now, after the handler was bound; a database added before that line would report
    // nothing.
    TTWCatalog* catalog = m.AddCatalog();
    TTWRootNode* root = catalog->AddRoot();
    catalog->SetState(stRefreshing);
    root->SetState(stLoading);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].sender, catalog);
    EXPECT_EQ(calls[0].stateDuringCall, stIdle);
    EXPECT_EQ(catalog->State, stRefreshing);
    EXPECT_EQ(calls[1].sender, root);
    EXPECT_EQ(root->State, stLoading);
    // States are kept per object: the database and its folder have changed, the manager has not.
    EXPECT_EQ(m.State, stIdle);
}

// Since the handler runs before the state is stored, an exception from it passes to the caller and
// the old state stays.
TEST(CatalogManager, FailingStateHandlerLeavesTheStateUnstored)
{
    TTWCatalogManager m;
    m.OnStateChange = [](TObject*, TTWState) { throw std::runtime_error("handler"); };
    EXPECT_THROW(m.SetState(stSearching), std::runtime_error);
    EXPECT_EQ(m.State, stIdle);
    // The throwing handler was bound before this database was added, so the database holds a copy
    // of it and fails in the same way.
    TTWCatalog* catalog = m.AddCatalog();
    EXPECT_THROW(catalog->SetState(stLoading), std::runtime_error);
    EXPECT_EQ(catalog->State, stIdle);
}

TEST(CatalogManager, HandlerBoundLaterDoesNotReachEarlierDatabases)
{
    TTWCatalogManager m;
    TTWCatalog* early = m.AddCatalog();
    int fired = 0;
    m.OnStateChange = [&](TObject*, TTWState) { ++fired; };
    early->SetState(stSaving);
    // The cataloged folder takes its handlers from its database, not from the manager, so it stays
    // silent too although it is created after the binding.
    early->AddRoot()->SetState(stAnalyzing);
    EXPECT_EQ(fired, 0);
    m.AddCatalog()->SetState(stSaving);
    EXPECT_EQ(fired, 1);
}

// Each handler replaces itself and then still uses what it captured. SetState therefore has to
// keep the running function alive until it returns; calling the stored member directly would
// destroy the lambda under its own feet.
TEST(CatalogManager, HandlerMayRebindItselfWhileItRuns)
{
    TTWCatalogManager m;
    std::string seen;
    m.OnStateChange = [&](TObject*, TTWState) {
        m.OnStateChange = nullptr;
        seen += "manager";
    };
    TTWCatalog* catalog = m.AddCatalog();
    // Replaces the copy that the database took from the manager, so each of the two objects runs
    // its own handler once.
    catalog->SetOnStateChange([&](TObject*, TTWState) {
        catalog->SetOnStateChange(nullptr);
        seen += " catalog";
    });
    m.SetState(stAnalyzing);
    catalog->SetState(stAnalyzing);
    EXPECT_EQ(seen, "manager catalog");
}

TEST(CatalogManager, CatalogListOperations)
{
    TTWCatalogManager m;
    m.ClearCatalogs(); // nothing to do
    TTWCatalog* a = m.AddCatalog();
    TTWCatalog* b = m.AddCatalog();
    EXPECT_EQ(a->Manager, &m);
    EXPECT_EQ(m.Catalogs.IndexOf(b), 1);
    // An index equal to the count is ignored, while a negative one throws. GetItem is stricter and
    // throws for the count as well.
    m.DeleteCatalog(2);
    EXPECT_EQ(m.Catalogs.Count(), 2);
    EXPECT_THROW(m.DeleteCatalog(-1), EListError);
    EXPECT_THROW(m.Catalogs.GetItem(2), EListError);
    m.DeleteCatalog(0);
    // Deleting the first database moves the second one down to index 0.
    EXPECT_EQ(m.Catalogs.GetItem(0), b);
    b->AddRoot()->RootFolder->AddFile("f");
    m.AddCatalog();
    m.ClearCatalogs();
    EXPECT_EQ(m.Catalogs.Count(), 0);
}

TEST(CatalogManager, CountItemsRefreshesEveryLevel)
{
    TTWCatalogManager m;
    TTWRootNode* r1 = m.AddCatalog()->AddRoot();
    r1->RootFolder->AddFile("a")->CRC = 1;
    TTWFolderNode* sub = r1->RootFolder->AddFolder("sub");
    sub->AddFile("b");
    TTWCatalog* second = m.AddCatalog();
    second->AddRoot();
    second->AddRoot()->RootFolder->AddFile("c")->CRC = 2;

    // The fields are folders, files and analyzed files. Folders: three root folders and sub make
    // 4. Files: a, b and c make 3. Only a and c have a CRC, which makes 2.
    EXPECT_EQ(m.CountItems(), (TTWCounts{4, 3, 2}));
    EXPECT_EQ(m.Counts, (TTWCounts{4, 3, 2}));
    EXPECT_EQ(second->Counts, (TTWCounts{2, 1, 1}));
    // A folder does not count itself, so sub shows 0 folders; the cataloged folder adds the one
    // for its root folder.
    EXPECT_EQ(sub->Counts, (TTWCounts{0, 1, 0}));
    // Changing a CRC does not touch the stored counts; they follow at the next UpdateCounts, from
    // 2 to 3 for the manager and from 0 to 1 for sub.
    sub->FirstFile->CRC = 3;
    m.UpdateCounts();
    EXPECT_EQ(m.Counts.Analyzed, 3);
    EXPECT_EQ(sub->Counts.Analyzed, 1);
}

// Cancel does not change the state, even with no run active: the flag is set and the manager stays
// idle.
TEST(CatalogManager, CancelOnlySetsTheFlag)
{
    TTWCatalogManager m;
    EXPECT_FALSE(m.GetCancelled());
    m.Cancel();
    EXPECT_TRUE(m.GetCancelled());
    EXPECT_EQ(m.State, stIdle);
}

TEST(CatalogManager, CancelFlagIsSeenFromEveryLevel)
{
    // Databases, cataloged folders, folders and files reach the one flag through their links.
    TTWCatalogManager m;
    TTWFileNode* file = m.AddCatalog()->AddRoot()->RootFolder->AddFolder("x")->AddFile("f");
    m.Cancel();
    TTWCatalog* catalog = file->GetCatalog();
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(catalog->Manager, &m);
    EXPECT_TRUE(catalog->Manager->GetCancelled());
    // The flag does not belong to a run here; it stays set until it is written back, and the file
    // then sees the cleared value through the same links.
    m.Cancelled = false;
    EXPECT_FALSE(file->GetCatalog()->Manager->GetCancelled());
}

TEST(CatalogManager, EstimateTotalTime)
{
    // With nothing done yet there is no rate to work from, so the result is 0 instead of a
    // division by zero.
    EXPECT_EQ(EstimateTotalTime(0, 10, 0.5), 0.0);
    // Elapsed time times total, divided by the number done: 0.001 * 10 / 5 = 0.002.
    EXPECT_DOUBLE_EQ(EstimateTotalTime(5, 10, 0.001), 0.002);
    // The product is formed first, and the counts are unsigned.
    EXPECT_DOUBLE_EQ(EstimateTotalTime(4000000000u, 4000000000u, 1e-300), 1e-300);
    // The largest 32-bit count must neither wrap nor turn negative on its way to floating point.
    EXPECT_DOUBLE_EQ(EstimateTotalTime(1, 4294967295u, 1.0), 4294967295.0);
}

TEST(CatalogManager, DupeGroupsOwnTheirMembersOnly)
{
    // Declared outside the inner block so that the files outlive the manager, which lets the last
    // check look at them after the groups are gone.
    TTWFolderNode folder(nullptr);
    TTWFileNode* a = folder.AddFile("a");
    TTWFileNode* b = folder.AddFile("b");
    TTWFileNode* c = folder.AddFile("c");
    {
        TTWCatalogManager m;
        // The raw pointer stays valid when the list grows, because only the unique_ptr moves and
        // the group itself stays where it is.
        auto* group = m.DupeGroups.emplace_back(std::make_unique<TTWDupeParent>(a)).get();
        // An empty entry in the list must be tolerated by ClearDupeGroups.
        m.DupeGroups.push_back(nullptr);
        // Members are held by plain pointers and freed by their group, so they have to be created
        // with new.
        group->Children.push_back(new TTWDupeChild(group, b));
        group->Children.push_back(new TTWDupeChild(group, c));
        EXPECT_EQ(group->Children[0]->Errors, 0);
        EXPECT_FALSE(group->Children[0]->ExactMatch);
        // A single member freed leaves its group.
        delete group->Children[0];
        ASSERT_EQ(group->Children.size(), 1u);
        EXPECT_EQ(group->Children[0]->FileNode, c);
        m.ClearDupeGroups();
        EXPECT_TRUE(m.DupeGroups.empty());
        m.DupeGroups.push_back(std::make_unique<TTWDupeParent>(b));
        m.DupeGroups.back()->Children.push_back(new TTWDupeChild(m.DupeGroups.back().get(), a));
    }                               // the manager frees the remaining group
    EXPECT_EQ(folder.FirstFile, a); // the files are untouched
}

// Every run level returns to idle on every way out.
TEST(RunGuard, StateRunReturnsToIdleOnEveryPath)
{
    TTWCatalogManager m;
    std::vector<TTWState> seen;
    m.OnStateChange = [&](TObject*, TTWState s) { seen.push_back(s); };
    {
        qv::StateRun run(m, stRefreshing);
        EXPECT_EQ(m.State, stRefreshing);
        // Finish ends the run early, and the destructor that follows must not report idle a second
        // time; the list of seen states below would show it.
        run.Finish();
    }
    EXPECT_EQ(m.State, stIdle);
    try {
        // No Finish on this path: the destructor returns the state to idle while the exception
        // unwinds the block.
        qv::StateRun run(m, stAnalyzing);
        throw std::runtime_error("disk");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(m.State, stIdle);
    EXPECT_EQ(seen, (std::vector<TTWState>{stRefreshing, stIdle, stAnalyzing, stIdle}));

    // A handler that fails at the end: the state is idle all the same and the failure passes.
    m.OnStateChange = [&](TObject*, TTWState s) {
        // Throws for idle only, so the run still starts normally and fails at its end.
        if (s == stIdle)
            throw std::runtime_error("end");
    };
    {
        qv::StateRun run(m, stSearching);
        EXPECT_THROW(run.Finish(), std::runtime_error);
    }
    // Unlike a plain SetState, which keeps the old state when the handler throws, the end of a run
    // must reach idle regardless.
    EXPECT_EQ(m.State, stIdle);
    // ...and when an error is already passing, the first error wins.
    try {
        // Here the handler throws inside the destructor during unwinding. An exception leaving a
        // destructor at that point would terminate the program, so it has to be swallowed there.
        qv::StateRun run(m, stSearching);
        throw std::logic_error("first");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(m.State, stIdle);
}

TEST(RunGuard, NestedRunOfTheSameObjectLeavesItInTheOuterRunsState)
{
    // A command started from a handler of a run may run another run of the same object. When
    // it ends, the object must still show the outer run, not idle (the window would let itself
    // be closed under the outer run).
    TTWCatalogManager m;
    std::vector<TTWState> seen;
    m.OnStateChange = [&](TObject*, TTWState s) { seen.push_back(s); };
    {
        qv::StateRun outer(m, stAnalyzing);
        {
            // The state is already stAnalyzing, so this run reports nothing at its start or its
            // end.
            qv::StateRun same(m, stAnalyzing);
            same.Finish();
        }
        EXPECT_EQ(m.State, stAnalyzing);
        try {
            // A different state is reported, and when the exception ends this run the outer
            // stAnalyzing is reported again. That gives the four entries expected at the end.
            qv::StateRun other(m, stRefreshing);
            throw std::runtime_error("location");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(m.State, stAnalyzing);
        outer.Finish();
    }
    EXPECT_EQ(m.State, stIdle);
    EXPECT_EQ(seen, (std::vector<TTWState>{stAnalyzing, stRefreshing, stAnalyzing, stIdle}));
}

TEST(RunGuard, FreeingIsRefusedWhileARunIsActive)
{
    TTWCatalogManager m;
    TTWCatalog* catalog = m.AddCatalog();
    TTWRootNode* root = catalog->AddRoot();
    TTWFolderNode* folder = root->RootFolder->AddFolder("x");
    TTWFileNode* file = folder->AddFile("f");
    {
        // One guard on the manager's runs is enough to make freeing fail at every level tried
        // below, down to a single file.
        qv::RunGuard run(m.Runs(), qv::RunKind::Refresh);
        try {
            m.DeleteCatalog(0);
            FAIL() << "not refused";
        } catch (const ETWException& e) {
            EXPECT_STREQ(e.what(), "Cannot remove a database while a refresh, an analysis, a duplicate search, a load "
                                   "or a save is running.");
        }
        EXPECT_THROW(m.ClearCatalogs(), ETWException);
        EXPECT_THROW(catalog->DeleteRoot(0), ETWException);
        EXPECT_THROW(catalog->Clear(), ETWException);
        EXPECT_THROW(folder->Clear(), ETWException);
        EXPECT_THROW(folder->ClearFiles(), ETWException);
        EXPECT_THROW(FreeFolderNode(folder), ETWException);
        EXPECT_THROW(FreeFileNode(file), ETWException);
        // A refused call must have changed nothing: the file is still in its folder.
        EXPECT_EQ(folder->FirstFile, file);
        // Groups only refer to entries: discarding them is fine outside a search.
        m.ClearDupeGroups();
        // The run's own freeing goes through.
        {
            qv::RunFreeScope own(m.Runs());
            // The file pointer dangles from here on, so the checks below go through the folder.
            FreeFileNode(file);
            folder->AddFile("g");
            folder->ClearFiles();
        }
        EXPECT_EQ(folder->FirstFile, nullptr);
        // The permission ended with the scope while the refresh is still active, so freeing is
        // refused again.
        EXPECT_THROW(folder->Clear(), ETWException);
    }
    EXPECT_EQ(m.Catalogs.Count(), 1);
    EXPECT_NE(folder->Root, nullptr);

    {
        // A search also protects the duplicate groups, which the refresh above did not.
        qv::RunGuard search(m.Runs(), qv::RunKind::Search);
        // Read-only views see the manager's run from every level.
        EXPECT_TRUE(std::as_const(m).Runs().Searching());
        EXPECT_TRUE(std::as_const(*catalog).Runs().Searching());
        EXPECT_TRUE(std::as_const(*root).Runs().Searching());
        EXPECT_THROW(m.ClearDupeGroups(), ETWException);
        EXPECT_THROW(m.Runs().CheckNoSearch("start a duplicate search"), ETWException);
    }
    // The same calls pass once the guard is gone; an exception from any of them would fail the
    // test.
    m.ClearDupeGroups();
    m.Runs().CheckNoSearch("start a duplicate search");
    m.DeleteCatalog(0);
    EXPECT_EQ(m.Catalogs.Count(), 0);
}

// With no manager above it, a database keeps its own record of runs, and the folders below it find
// that record through their links.
TEST(RunGuard, DatabaseWithoutManagerGuardsItself)
{
    TTWCatalog catalog(nullptr);
    catalog.AddRoot();
    {
        qv::RunGuard run(catalog.Runs(), qv::RunKind::Analysis);
        EXPECT_THROW(catalog.Clear(), ETWException);
        EXPECT_THROW(catalog.Roots.GetItem(0)->RootFolder->Clear(), ETWException);
    }
    catalog.Clear();
    EXPECT_EQ(catalog.Roots.Count(), 0);

    // A cataloged folder outside any database, too.
    TTWRootNode loose(nullptr);
    {
        qv::RunGuard run(loose.Runs(), qv::RunKind::Refresh);
        EXPECT_THROW(loose.RootFolder->Clear(), ETWException);
    }
    loose.RootFolder->Clear();
}
