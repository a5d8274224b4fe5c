/*
 * Checks the duplicate search of TTWCatalogManager, and its deletion of marked files, on small
 * catalog trees built by hand. Most tests share a fixture whose helpers add roots, pictures and
 * other files, run FindDupes and turn the resulting groups into strings such as "a.jpg:
 * b.jpg(19)", so that one comparison covers heads, members, distances, exact flags and order.
 * Handlers bound in SetUp write state, progress and found events into one list, which shows their
 * relative order. Whether OnDupeFound and OnFileCompare are bound changes how the search runs, so
 * tests set or clear them on purpose. Tests about links, letter case and deletion also put real
 * files on a temporary C: drive.
 */
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DirectoryList.h"
#include "platform/MessageBox.h"
#include "util/MessageRecorder.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sig = std::array<std::uint8_t, 100>;

// A signature of level 1 with `distance` cells of level 2: its distance from SigAt(0).
Sig SigAt(int distance)
{
    Sig s;
    s.fill(1);
    // 7 and 100 share no factor, so k * 7 % 100 gives a different cell for each k below 100: 0, 7,
    // ..., 98, 5 and so on. SigAt(d) therefore changes exactly d cells, for d up to 100. The cells
    // of a smaller distance are among those of a larger one, so two such signatures differ by the
    // difference of their arguments: SigAt(30) and SigAt(31) are 1 apart.
    for (int k = 0; k < distance; ++k)
        s[static_cast<std::size_t>((k * 7) % 100)] = 2;
    return s;
}

// Compared as a whole with the text of the message box, so the trailing blanks are part of the
// expected value.
const std::string kNothingToCompare = "没有新的图片可以比较。             ";

// Holds one manager with one catalog for each test. Tests that loop over settings mostly build a
// manager of their own instead, so that flags and lists of one case can't reach the next.
class DuplicateSearch : public ::testing::Test
{
  protected:
    TTWCatalogManager m;
    // Not owned here: it points to the catalog that the manager created, and must be fetched again
    // after ClearCatalogs.
    TTWCatalog* db = nullptr;
    qvtest::MessageRecorder recorder;
    std::vector<std::string> events;
    // Start at -1, which no search reports, so a test that expects 0 also proves that FindDupes
    // wrote the value.
    std::int32_t groups = -1, dupes = -1, marked = -1;
    TDateTime elapsed = -1;

    void SetUp() override
    {
        db = m.AddCatalog();
        m.ScanForImages = true;
        m.ScanForFiles = true;
        // The state is logged by its number. A search opens with "state 6" and closes with "state
        // 0", after which State reads stIdle.
        m.OnStateChange = [this](TObject*, TTWState s) { events.push_back("state " + std::to_string(s)); };
        m.OnDupeProgress = [this](std::int32_t c, std::int32_t n) {
            events.push_back("progress " + std::to_string(c) + "/" + std::to_string(n));
        };
        // Binding this handler does more than log: with it, a file that is already a member of a
        // group no longer heads a group of its own. Tests that want a group for each file with a
        // match set it to nullptr.
        m.OnDupeFound = [this](TTWDupeParent* g) { events.push_back("found " + Describe(g)); };
    }

    // Adds a root to the given catalog, or to the fixture's own when none is given, and returns
    // its top folder, to which the tests add their files. The folder's Name carries the whole
    // path, since the full paths of the entries start from it.
    TTWFolderNode* Root(const std::string& path, std::int32_t type, TTWCatalog* catalog = nullptr)
    {
        TTWRootNode* root = (catalog ? catalog : db)->AddRoot();
        root->Path = path;
        root->RootFolder->Name = path;
        root->FolderType = type;
        return root->RootFolder;
    }

    // An entry counts as a picture here because it has a signature. CRC 0 means that no CRC is
    // known, so two pictures with the default can pair but never as an exact match.
    static TTWFileNode* Picture(TTWFolderNode* folder, const std::string& name, const Sig& sig, std::int32_t crc = 0,
                                double ratio = 1.5, std::int32_t size = 100)
    {
        TTWFileNode* f = folder->AddFile(name);
        f->Signature.Assign(sig.data());
        f->CRC = crc;
        f->Ratio = ratio;
        f->Size = size;
        return f;
    }

    // An entry without a signature, which can pair by CRC and size alone. With CRC 0 it has no
    // analysis data at all and the search passes it over.
    static TTWFileNode* File(TTWFolderNode* folder, const std::string& name, std::int32_t crc, std::int32_t size = 10)
    {
        TTWFileNode* f = folder->AddFile(name);
        f->CRC = crc;
        f->Size = size;
        return f;
    }

    // Gives the head, then each member in stored order with its distance, and ",exact" for an
    // exact match: "a.jpg: b.jpg(3,exact)".
    static std::string Describe(const TTWDupeParent* g)
    {
        std::string s = g->FileNode->Name + ":";
        for (const TTWDupeChild* c : g->Children)
            s += " " + c->FileNode->Name + "(" + std::to_string(c->Errors) + (c->ExactMatch ? ",exact)" : ")");
        return s;
    }

    // Clears the events first, so they belong to this search alone; message boxes in the recorder
    // keep adding up over several searches. When FindDupes throws, the events raised until then
    // stay readable, but groups must be read from DupeGroups.
    std::vector<std::string> Search()
    {
        events.clear();
        m.FindDupes(groups, dupes, marked, elapsed);
        std::vector<std::string> out;
        for (const auto& g : m.DupeGroups)
            out.push_back(Describe(g.get()));
        return out;
    }
};

using Groups = std::vector<std::string>;

// One pair decided under every setting that matters, at the limits; by the fast search and by
// the plain loop that runs while an OnFileCompare handler is bound.
TEST_F(DuplicateSearch, PairDecisions)
{
    struct Case
    {
        const char* what;
        // Runs after the common settings of the loop below, so a case can override them.
        std::function<void(TTWCatalogManager&)> settings;
        std::function<void(TTWFolderNode*)> files;
        Groups expected;
    };
    // Builds a function that adds two pictures, so a row names just what matters to it. The first
    // picture has size 100 throughout; only the size of the second can be varied.
    const auto pics = [](Sig a, Sig b, std::int32_t crcA = 0, std::int32_t crcB = 0, double rA = 1.5, double rB = 1.5,
                         std::int32_t sizeB = 100, const char* nameA = "a.jpg", const char* nameB = "b.jpg") {
        // Captures by copy, because the returned function runs long after the parameters of the
        // outer one are gone.
        return [=](TTWFolderNode* f) {
            Picture(f, nameA, a, crcA, rA);
            Picture(f, nameB, b, crcB, rB, sizeB);
        };
    };
    const auto none = [](TTWCatalogManager&) {};
    // The rows sit on both sides of each limit. MaxErrors is exclusive: with 20, distance 19 pairs
    // and 20 does not, so a limit of 1 takes identical signatures alone and 0 or less takes
    // nothing, not even those.
    const Case cases[] = {
        {"distance 19 with limit 20", none, pics(SigAt(0), SigAt(19)), {"a.jpg: b.jpg(19)"}},
        {"distance 20 with limit 20", none, pics(SigAt(0), SigAt(20)), {}},
        {"limit 1 takes identical signatures",
         [](auto& s) { s.MaxErrors = 1; },
         pics(SigAt(0), SigAt(0)),
         {"a.jpg: b.jpg(0)"}},
        {"limit 1 and distance 1", [](auto& s) { s.MaxErrors = 1; }, pics(SigAt(0), SigAt(1)), {}},
        {"limit 0", [](auto& s) { s.MaxErrors = 0; }, pics(SigAt(0), SigAt(0)), {}},
        {"negative limit", [](auto& s) { s.MaxErrors = -3; }, pics(SigAt(0), SigAt(0)), {}},
        {"ratios 1.5 and 1.25 within 0.25",
         [](auto& s) {
             // The ratio limit is inclusive, unlike MaxErrors: 1.5 - 1.25 is 0.25, which still
             // pairs. These values are exact in binary, so rounding can't shift the outcome.
             s.CheckImgRatio = true;
             s.ImgRatioDiff = 0.25;
         },
         pics(SigAt(0), SigAt(2), 0, 0, 1.5, 1.25),
         {"a.jpg: b.jpg(2)"}},
        {"ratios 1.5 and 1.25 beyond 0.2499",
         [](auto& s) {
             // Just below the difference of 0.25, so the same two pictures no longer pair although
             // their signatures are only 2 apart.
             s.CheckImgRatio = true;
             s.ImgRatioDiff = 0.2499;
         },
         pics(SigAt(0), SigAt(2), 0, 0, 1.5, 1.25),
         {}},
        {"ratio test off skips it",
         [](auto& s) { s.CheckImgRatio = false; },
         pics(SigAt(0), SigAt(2), 0, 0, 1.5, 0.5),
         {"a.jpg: b.jpg(2)"}},
        {"series with distance 5",
         [](auto& s) { s.CheckSet = true; },
         pics(SigAt(0), SigAt(5), 0, 0, 1.5, 1.5, 100, "IMG_0001.JPG", "IMG_0002.JPG"),
         {}},
        {"series with distance 0",
         [](auto& s) { s.CheckSet = true; },
         pics(SigAt(0), SigAt(0), 0, 0, 1.5, 1.5, 100, "IMG_0001.JPG", "IMG_0002.JPG"),
         {"IMG_0001.JPG: IMG_0002.JPG(0)"}},
        {"series filter off",
         none,
         pics(SigAt(0), SigAt(5), 0, 0, 1.5, 1.5, 100, "IMG_0001.JPG", "IMG_0002.JPG"),
         {"IMG_0001.JPG: IMG_0002.JPG(5)"}},
        {"identical signatures, other CRC", none, pics(SigAt(0), SigAt(0), 5, 6), {"a.jpg: b.jpg(0)"}},
        {"equal CRC and signature", none, pics(SigAt(0), SigAt(0), 5, 5), {"a.jpg: b.jpg(0,exact)"}},
        {"equal CRC, near signature", none, pics(SigAt(0), SigAt(3), 5, 5), {"a.jpg: b.jpg(3,exact)"}},
        {"equal CRC, other size", none, pics(SigAt(0), SigAt(0), 5, 5, 1.5, 1.5, 101), {"a.jpg: b.jpg(0)"}},
        {"no CRC on either", none, pics(SigAt(0), SigAt(0), 0, 0), {"a.jpg: b.jpg(0)"}},
        {"pictures while only files are compared",
         [](auto& s) { s.ScanForImages = false; },
         pics(SigAt(0), SigAt(0), 5, 5),
         {}},
        {"text files with equal CRC",
         none,
         [](TTWFolderNode* f) {
             // Files without signatures pair when CRC and size agree. Such a pair is reported with
             // distance 0 and as exact.
             File(f, "a.txt", 9);
             File(f, "b.txt", 9);
         },
         {"a.txt: b.txt(0,exact)"}},
        {"text files while only pictures are compared",
         [](auto& s) { s.ScanForFiles = false; },
         [](TTWFolderNode* f) {
             // The same two files as in the row before; only the switched-off ScanForFiles keeps
             // them apart.
             File(f, "a.txt", 9);
             File(f, "b.txt", 9);
         },
         {}},
        {"text files with equal CRC, other size",
         none,
         [](TTWFolderNode* f) {
             // One CRC but sizes 10 and 11: without signatures nothing else can make them a pair.
             // Two pictures in the same position still pair by signature and merely lose the exact
             // flag.
             File(f, "a.txt", 9, 10);
             File(f, "b.txt", 9, 11);
         },
         {}},
        {"a picture and a text file with one CRC",
         none,
         [](TTWFolderNode* f) {
             // CRC 9 and size 10 agree on both sides, so what keeps the two apart is that one is a
             // picture and the other is not.
             Picture(f, "a.jpg", SigAt(0), 9, 1.5, 10);
             File(f, "b.txt", 9, 10);
         },
         {}},
    };
    // The second pass binds a pair handler, which switches to the plain loop. Both ways of
    // searching must give the same groups for each row.
    for (int run = 0; run < 2; ++run)
        for (const Case& c : cases) {
            TTWCatalogManager fresh;
            fresh.ScanForImages = true;
            fresh.ScanForFiles = true;
            // Puts both files in both lists, whatever the folder type, which is why the root below
            // gets none.
            fresh.BCListOption = bcCompareAll;
            // Empty, but being bound is what counts: without it the second file would head a
            // mirrored group too, and each matching row would yield two groups.
            fresh.OnDupeFound = [](TTWDupeParent*) {};
            // The handler leaves its flags as they come in, so the manager's own decision stands.
            if (run == 1)
                fresh.OnFileCompare = [](TTWFileNode*, TTWFileNode*, bool&, bool&, bool&, std::int32_t&) {};
            c.settings(fresh);
            TTWRootNode* root = fresh.AddCatalog()->AddRoot();
            root->RootFolder->Name = "C:\\Pics";
            c.files(root->RootFolder);
            std::int32_t g, d, k;
            TDateTime e;
            fresh.FindDupes(g, d, k, e);
            Groups got;
            for (const auto& group : fresh.DupeGroups)
                got.push_back(Describe(group.get()));
            EXPECT_EQ(got, c.expected) << c.what << (run ? ", plain loop" : "");
            EXPECT_EQ(g, static_cast<std::int32_t>(c.expected.size())) << c.what;
        }
}

// Which list each file goes to, for every option and folder type, and the flags afterwards.
TEST_F(DuplicateSearch, RoutingTable)
{
    struct Case
    {
        TBaseCompareOption option;
        // Decides which list plays which part: when true, list A takes the base files and list B
        // the files to check; when false, the two are exchanged.
        bool compareIsParent;
        // Expected names in CompareListA, separated by blanks, in the order of the tree walk.
        const char* base;
        // Expected names in CompareListB, in the same form.
        const char* check;
        // Expected result of BuildCompareLists: true when both lists hold the same files, which in
        // these rows happens with bcCompareAll.
        bool same;
    };
    // Under bcNormal a collection is base as a whole, an input folder is checked as a whole, and a
    // standard folder is split by the Compared flag, its old files joining the base. bcIgnoreOld
    // uses collections alone as base and checks the rest, old or not. Files of type 9 are in
    // neither list under bcNormal.
    const Case cases[] = {
        {bcNormal, true, "col.old col.new std.old", "std.new inp.old inp.new", false},
        {bcIgnoreOld, true, "col.old col.new", "std.old std.new inp.old inp.new oth.old oth.new", false},
        {bcCompareAll, true, "col.old col.new std.old std.new inp.old inp.new oth.old oth.new",
         "col.old col.new std.old std.new inp.old inp.new oth.old oth.new", true},
        {bcNormal, false, "std.new inp.old inp.new", "col.old col.new std.old", false},
    };
    for (const Case& c : cases) {
        TTWCatalogManager fresh;
        fresh.BCListOption = c.option;
        fresh.CompareIsParent = c.compareIsParent;
        TTWCatalog* catalog = fresh.AddCatalog();
        std::vector<TTWFileNode*> visited, skipped;
        // One folder for each kind, each with an old file at the top and a new one in a subfolder,
        // so the walk into subfolders is covered too.
        for (const auto& [prefix, type] : std::vector<std::pair<std::string, std::int32_t>>{
                 {"col", ftCollection}, {"std", ftStandard}, {"inp", ftInput}, {"oth", 9}}) {
            TTWFolderNode* folder = Root("C:\\" + prefix, type, catalog);
            TTWFileNode* old = File(folder, prefix + ".old", 1);
            // Compared is what makes a file old; the file added next keeps it unset and so counts
            // as new.
            old->Compared = true;
            TTWFileNode* fresher = Picture(folder->AddFolder("sub"), prefix + ".new", SigAt(0));
            // Set beforehand so the check below can see that building the lists clears old marks.
            fresher->Marked = true;
            visited.insert(visited.end(), {old, fresher});
            // Passed over, with their flags kept: a missing file, one without analysis data, and
            // a file below a missing folder.
            TTWFileNode* gone = File(folder, prefix + ".gone", 1);
            gone->Missing = true;
            // CRC 0 and no signature: there is nothing by which this file could be compared.
            TTWFileNode* raw = File(folder, prefix + ".raw", 0);
            TTWFolderNode* lost = folder->AddFolder("lost");
            TTWFileNode* below = File(lost, prefix + ".below", 1);
            // Set on the folder alone; the file below it has no Missing flag of its own and must
            // still be passed over.
            lost->Missing = true;
            for (TTWFileNode* f : {gone, raw, below}) {
                f->Marked = true;
                skipped.push_back(f);
            }
        }
        const auto names = [](const std::vector<TTWFileNode*>& list) {
            std::string s;
            for (const TTWFileNode* f : list)
                s += (s.empty() ? "" : " ") + f->Name;
            return s;
        };
        EXPECT_EQ(fresh.BuildCompareLists(), c.same);
        EXPECT_EQ(names(fresh.CompareListA), c.base) << c.option << " " << c.compareIsParent;
        EXPECT_EQ(names(fresh.CompareListB), c.check) << c.option << " " << c.compareIsParent;
        // The flags change for each file visited, even for those of type 9 that bcNormal puts in
        // neither list.
        for (const TTWFileNode* f : visited)
            EXPECT_TRUE(f->Compared && !f->Marked) << f->Name;
        for (const TTWFileNode* f : skipped)
            EXPECT_TRUE(!f->Compared && f->Marked) << f->Name;
        fresh.ClearCompareLists();
    }
}

// Three identical pictures in the same lists: one group whose later members head nothing.
TEST_F(DuplicateSearch, ThreeIdenticalPicturesInSameLists)
{
    for (const bool compareIsParent : {true, false}) {
        TTWCatalogManager fresh;
        fresh.ScanForImages = true;
        fresh.BCListOption = bcCompareAll;
        // Decides here which side of an exact pair MarkIfCRC marks: the head A when true, the
        // members B and C when false.
        fresh.CompareIsParent = compareIsParent;
        fresh.MarkIfCRC = true;
        int found = 0;
        fresh.OnDupeFound = [&](TTWDupeParent*) { ++found; };
        TTWRootNode* root = fresh.AddCatalog()->AddRoot();
        root->RootFolder->Name = "C:\\Pics";
        TTWFileNode* a = Picture(root->RootFolder, "A.jpg", SigAt(0), 7);
        TTWFileNode* b = Picture(root->RootFolder, "B.jpg", SigAt(0), 7);
        TTWFileNode* c = Picture(root->RootFolder, "C.jpg", SigAt(0), 7);
        std::int32_t g, d, k;
        TDateTime e;
        fresh.FindDupes(g, d, k, e);
        ASSERT_EQ(fresh.DupeGroups.size(), 1u);
        EXPECT_EQ(Describe(fresh.DupeGroups[0].get()), "A.jpg: B.jpg(0,exact) C.jpg(0,exact)");
        // Raised once for the finished group, not once for each member.
        EXPECT_EQ(found, 1);
        EXPECT_EQ(g, 1);
        EXPECT_EQ(d, 2);
        // Counts exact pairs, not marked files: with CompareIsParent set, A is the sole marked
        // file, yet the result is 2, one for each of its members.
        EXPECT_EQ(k, 2);
        EXPECT_EQ(a->Marked, compareIsParent);
        EXPECT_EQ(b->Marked, !compareIsParent);
        EXPECT_EQ(c->Marked, !compareIsParent);
    }
}

TEST_F(DuplicateSearch, WithoutFoundHandlerNothingIsPruned)
{
    m.OnDupeFound = nullptr;
    m.BCListOption = bcCompareAll;
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    for (const char* name : {"A", "B", "C"})
        Picture(pics, name, SigAt(0));
    // The same three files that make one group with the handler bound now head one group each.
    // That gives 3 groups of 2 members, hence the 6 below.
    EXPECT_EQ(Search(), (Groups{"A: B(0) C(0)", "B: A(0) C(0)", "C: A(0) B(0)"}));
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(dupes, 6);
}

// The events of one search, in order; skipped entries raise nothing.
TEST_F(DuplicateSearch, EventsAndTheirOrder)
{
    // The collection becomes the base and the input folder is checked, so the n files head the
    // groups and progress counts to 3.
    m.BCListOption = bcNormal;
    TTWFolderNode* base = Root("C:\\Old", ftCollection);
    TTWFolderNode* input = Root("C:\\New", ftInput);
    Picture(base, "b1", SigAt(0));
    Picture(base, "b2", SigAt(30));
    Picture(input, "n1", SigAt(1));
    Picture(input, "n2", SigAt(60));
    // Distance 1 to b2 and 31 to b1, so only b2 matches. n2 is 60 and 30 away from the two and
    // matches neither.
    Picture(input, "n3", SigAt(31));
    std::vector<std::string> compared;
    m.OnFileCompare = [&](TTWFileNode* baseFile, TTWFileNode* compFile, bool& areDupes, bool& exact, bool& inherit,
                          std::int32_t& errors) {
        // What the handler receives: no verdict yet and inherit set, which means that the manager
        // decides unless the handler clears it.
        EXPECT_TRUE(!areDupes && !exact && inherit && errors == 0);
        compared.push_back(compFile->Name + "~" + baseFile->Name);
        areDupes = true; // ignored while DoInherit stays set
    };
    EXPECT_EQ(Search(), (Groups{"n1: b1(1)", "n3: b2(1)"}));
    // Progress comes before the comparisons of its file, and a group is announced before the next
    // progress. n2 finds nothing, so its progress event stands alone.
    EXPECT_EQ(events, (std::vector<std::string>{"state 6", "progress 1/3", "found n1: b1(1)", "progress 2/3",
                                                "progress 3/3", "found n3: b2(1)", "state 0"}));
    // The checked file is the outer loop and the base file the inner one, and the handler hears of
    // pairs that don't match as well.
    EXPECT_EQ(compared, (std::vector<std::string>{"n1~b1", "n1~b2", "n2~b1", "n2~b2", "n3~b1", "n3~b2"}));
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(m.CompareListA.empty() && m.CompareListB.empty());
    EXPECT_GE(elapsed, 0.0);
    // A TDateTime counts in days, so this allows one hour.
    EXPECT_LT(elapsed, 1.0 / 24);
}

TEST_F(DuplicateSearch, FileCompareHandlerDecidesWhenItTakesOver)
{
    m.BCListOption = bcCompareAll;
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    Picture(pics, "x", SigAt(0));
    File(pics, "y", 5);
    m.OnFileCompare = [](TTWFileNode*, TTWFileNode* comp, bool& areDupes, bool& exact, bool& inherit,
                         std::int32_t& errors) {
        // Clearing this hands the decision to the handler. The manager alone would not pair a
        // picture with another file, and 77 lies far above the distance limit, yet the pair is
        // taken as given.
        inherit = false;
        // The second argument is the file that would head the group, so x heads one with y, while
        // y as head is turned down.
        areDupes = comp->Name == "x";
        exact = true;
        errors = 77;
    };
    EXPECT_EQ(Search(), (Groups{"x: y(77,exact)"}));
}

TEST_F(DuplicateSearch, NothingToCompare)
{
    // A collection alone fills the base list and leaves nothing to check, so the two identical
    // pictures are never compared with each other.
    m.BCListOption = bcNormal;
    TTWFolderNode* col = Root("C:\\Collection", ftCollection);
    Picture(col, "a", SigAt(0));
    Picture(col, "b", SigAt(0));
    EXPECT_EQ(Search(), Groups{});
    // ASSERT rather than EXPECT, because the lines below index the first box.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, kNothingToCompare);
    EXPECT_EQ(recorder.boxes[0].type, qv::MsgDlgType::Error);
    EXPECT_EQ(recorder.boxes[0].buttons, static_cast<unsigned>(qv::mbOK));
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(dupes, 0);
    EXPECT_EQ(marked, 0);
    EXPECT_GE(elapsed, 0.0);
    // The state still goes up and back, but no progress is raised between.
    EXPECT_EQ(events, (std::vector<std::string>{"state 6", "state 0"}));
    EXPECT_EQ(m.State, stIdle);
}

// Standard folders: the first search compares every file with every other, the next finds
// nothing new, a later one compares only the new files against the old ones.
TEST_F(DuplicateSearch, StandardFoldersRememberTheirOldFiles)
{
    m.BCListOption = bcNormal;
    TTWFolderNode* std1 = Root("C:\\Std", ftStandard);
    Picture(std1, "a", SigAt(0));
    Picture(std1, "b", SigAt(50));
    EXPECT_EQ(Search(), Groups{});
    EXPECT_TRUE(recorder.boxes.empty());
    // The first state, one progress event for each of the two new files, and the last state.
    EXPECT_EQ(events.size(), 4u); // two progress events between the states
    EXPECT_EQ(Search(), Groups{});
    // Both files are old by now, so the list of files to check is empty and the message box
    // appears.
    EXPECT_EQ(recorder.boxes.size(), 1u);
    Picture(std1, "c", SigAt(50));
    Picture(std1, "d", SigAt(50));
    // c and d are identical too, but both are new and meet just the old files, so neither shows up
    // in the other's group.
    EXPECT_EQ(Search(), (Groups{"c: b(0)", "d: b(0)"}));
}

TEST_F(DuplicateSearch, CancelKeepsTheGroupsFound)
{
    m.OnDupeFound = nullptr;
    m.BCListOption = bcCompareAll;
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    for (const char* name : {"1", "2", "3", "4", "5"})
        Picture(pics, name, SigAt(0));
    // A request made while no search runs is not kept for the next one.
    m.Cancel(); // before the search: no effect
    int calls = 0;
    m.OnDupeProgress = [&](std::int32_t, std::int32_t) {
        if (++calls == 3)
            m.Cancel();
    };
    EXPECT_EQ(Search(), (Groups{"1: 2(0) 3(0) 4(0) 5(0)", "2: 1(0) 3(0) 4(0) 5(0)", "3: 1(0) 2(0) 4(0) 5(0)"}));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(dupes, 12);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(m.State, stIdle);
    EXPECT_TRUE(m.CompareListB.empty());
}

// A second search from a handler is refused; the failure ends the first one cleanly.
TEST_F(DuplicateSearch, NoSearchInsideASearch)
{
    m.BCListOption = bcCompareAll;
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    for (const char* name : {"1", "2", "3"})
        Picture(pics, name, SigAt(0));
    m.OnDupeFound = nullptr;
    m.OnDupeProgress = [&](std::int32_t current, std::int32_t) {
        if (current == 2) {
            std::int32_t g, d, k;
            TDateTime e;
            // Throws ETWException, which passes through the handler and out of the outer search.
            // By then the first file is finished and the second not begun, so one group remains.
            m.FindDupes(g, d, k, e);
        }
    };
    EXPECT_THROW(Search(), ETWException);
    EXPECT_EQ(m.DupeGroups.size(), 1u); // the group of the first file stays
    EXPECT_EQ(m.State, stIdle);
    // The lists must be emptied on the way out of a failed search too, just as State must return
    // to idle, or a later search would start from leftovers.
    EXPECT_TRUE(m.CompareListA.empty() && m.CompareListB.empty());
    EXPECT_FALSE(m.Runs().Searching());
    // And a new search may start afterwards; it discards the old groups first.
    m.OnDupeProgress = nullptr;
    // The group left by the failed search would make this 4 if it were kept.
    EXPECT_EQ(Search().size(), 3u);
}

TEST_F(DuplicateSearch, HandlerFailureEndsTheSearch)
{
    m.BCListOption = bcCompareAll;
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    for (const char* name : {"1", "2", "3"})
        Picture(pics, name, SigAt(0));
    // The group is already in DupeGroups when the handler is called, so it outlives the exception.
    m.OnDupeFound = [](TTWDupeParent*) { throw std::runtime_error("window failed"); };
    EXPECT_THROW(Search(), std::runtime_error);
    EXPECT_EQ(m.DupeGroups.size(), 1u);
    EXPECT_EQ(m.State, stIdle);
    // The closing state event is raised even when an exception ends the search.
    EXPECT_EQ(events.back(), "state 0");
    EXPECT_TRUE(m.CompareListA.empty() && m.CompareListB.empty());
}

// Two cataloged folders over one directory list the same files twice; a file never pairs
// with itself, but both entries still pair with a real copy elsewhere.
TEST_F(DuplicateSearch, OneFileSeenTwiceIsNotItsOwnDuplicate)
{
    m.BCListOption = bcCompareAll;
    m.OnDupeFound = nullptr;
    // The first two roots differ in letter case and in the trailing backslash but name one folder.
    // Their entries must not pair, while each of them pairs with the copy in Backup, which in turn
    // lists both.
    Picture(Root("C:\\Photos\\", ftStandard), "a.jpg", SigAt(0), 5);
    Picture(Root("c:\\PHOTOS", ftStandard), "A.JPG", SigAt(0), 5);
    Picture(Root("C:\\Backup", ftStandard), "a.jpg", SigAt(0), 5);
    EXPECT_EQ(Search(),
              (Groups{"a.jpg: a.jpg(0,exact)", "A.JPG: a.jpg(0,exact)", "a.jpg: a.jpg(0,exact) A.JPG(0,exact)"}));
}

// A folder reached through a link, or a second name of a file, is the same file on disk: marking
// and deleting it would take the only copy. Copies with the same content still pair.
TEST_F(DuplicateSearch, OneFileReachedThroughALinkIsNotItsOwnDuplicate)
{
    qvtest::TempDriveC c;
    c.write("Photos/a.jpg", "picture");
    c.write("Photos/copy.jpg", "picture");
    // The link target is relative, so it is resolved beside the link, inside the temporary drive.
    std::filesystem::create_directory_symlink("Photos", c.path() / "Linked");
    std::filesystem::create_hard_link(c.path() / "Photos/a.jpg", c.path() / "Photos/name.jpg");
    m.BCListOption = bcCompareAll;
    m.MarkIfCRC = true;
    m.OnDupeFound = nullptr;
    TTWFolderNode* photos = Root("C:\\Photos", ftStandard);
    TTWFolderNode* linked = Root("C:\\Linked", ftStandard);
    // Four entries, one file: two names in Photos and the same two through the link. None of them
    // may appear in a group headed by another.
    for (TTWFolderNode* folder : {photos, linked})
        for (const char* name : {"a.jpg", "name.jpg"})
            File(folder, name, 77, 7);
    File(photos, "copy.jpg", 77, 7);
    File(photos, "gone.jpg", 77, 7); // not on disk: known by its path alone
    const Groups expected{"a.jpg: copy.jpg(0,exact) gone.jpg(0,exact)",
                          "name.jpg: copy.jpg(0,exact) gone.jpg(0,exact)",
                          "copy.jpg: a.jpg(0,exact) name.jpg(0,exact) gone.jpg(0,exact) a.jpg(0,exact) "
                          "name.jpg(0,exact)",
                          "gone.jpg: a.jpg(0,exact) name.jpg(0,exact) copy.jpg(0,exact) a.jpg(0,exact) "
                          "name.jpg(0,exact)",
                          "a.jpg: copy.jpg(0,exact) gone.jpg(0,exact)",
                          "name.jpg: copy.jpg(0,exact) gone.jpg(0,exact)"};
    EXPECT_EQ(Search(), expected);
    // The plain loop, which runs while a pair handler is bound, skips the same pairs.
    m.OnFileCompare = [](TTWFileNode*, TTWFileNode*, bool&, bool&, bool&, std::int32_t&) {};
    // The second search discards the groups of the first, so the same list is expected rather than
    // a doubled one.
    EXPECT_EQ(Search(), expected);
}

// Whether two entries are one file, on a case-sensitive disk: one device and inode when both can
// be looked up, else one path with letters folded. Each row runs with pictures and with other
// files, by the fast search and by the plain loop that runs while a pair handler is bound.
TEST_F(DuplicateSearch, SameFileOnDisk)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> disk; // names written with one content
        // A plain function pointer, so the lambdas in the rows can't capture and get the folder as
        // an argument.
        void (*links)(const std::filesystem::path& pics);
        std::vector<std::string> pics;   // entries of the cataloged folder C:\Pics
        std::vector<std::string> parent; // entries of Pics when C:\ is cataloged too
        Groups expected;
    };
    const auto none = [](const std::filesystem::path&) {};
    // OnDupeFound stays bound, so a member heads no group later, though it can still join other
    // groups. In the row with links, copy.jpg joins three groups and heads none, while hard.jpg
    // and soft.jpg head their own because they were skipped, not matched, under a.jpg.
    const Row rows[] = {
        {"names differing in case only are two files",
         {"photo.jpg", "Photo.jpg"},
         none,
         {"photo.jpg", "Photo.jpg"},
         {},
         {"photo.jpg: Photo.jpg(0,exact)"}},
        {"three copies make one group",
         {"a.jpg", "A.jpg", "b.jpg"},
         none,
         {"a.jpg", "A.jpg", "b.jpg"},
         {},
         {"a.jpg: A.jpg(0,exact) b.jpg(0,exact)"}},
        {"a hard link and a symbolic link are their target",
         {"a.jpg", "copy.jpg"},
         [](const std::filesystem::path& pics) {
             std::filesystem::create_hard_link(pics / "a.jpg", pics / "hard.jpg");
             std::filesystem::create_symlink("a.jpg", pics / "soft.jpg");
         },
         {"a.jpg", "hard.jpg", "soft.jpg", "copy.jpg"},
         {},
         {"a.jpg: copy.jpg(0,exact)", "hard.jpg: copy.jpg(0,exact)", "soft.jpg: copy.jpg(0,exact)"}},
        {"a folder cataloged as itself and through its parent",
         {"a.jpg", "b.jpg"},
         none,
         {"a.jpg", "b.jpg"},
         {"a.jpg", "b.jpg"},
         {"a.jpg: b.jpg(0,exact) b.jpg(0,exact)", "a.jpg: b.jpg(0,exact) b.jpg(0,exact)"}},
        {"a file gone from disk is known by its folded path",
         {"copy.jpg"},
         none,
         {"photo.jpg", "copy.jpg"},
         {"PHOTO.JPG"},
         {"photo.jpg: copy.jpg(0,exact)", "PHOTO.JPG: copy.jpg(0,exact)"}},
    };
    for (const Row& row : rows)
        for (const bool pictures : {true, false})
            for (const bool plainLoop : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (pictures ? ", pictures" : ", files") +
                             (plainLoop ? ", plain loop" : ", fast search"));
                // Groups point to file nodes of the catalogs, so they go first. db has to be
                // renewed because its catalog is removed here.
                m.ClearDupeGroups();
                m.ClearCatalogs();
                db = m.AddCatalog();
                // A new drive for each round, so links and files of the previous one can't be
                // found.
                qvtest::TempDriveC c;
                for (const std::string& name : row.disk)
                    c.write("Pics/" + name, "same bytes");
                row.links(c.path() / "Pics");
                m.BCListOption = bcCompareAll;
                m.OnFileCompare = nullptr;
                if (plainLoop)
                    m.OnFileCompare = [](TTWFileNode*, TTWFileNode*, bool&, bool&, bool&, std::int32_t&) {};
                auto add = [&](TTWFolderNode* folder, const std::vector<std::string>& names) {
                    // CRC and size are equal throughout, and size 10 matches the ten bytes of
                    // "same bytes". Only the identity of the file on disk can keep two entries
                    // from pairing.
                    for (const std::string& name : names)
                        pictures ? Picture(folder, name, SigAt(0), 77, 1.5, 10) : File(folder, name, 77, 10);
                };
                add(Root("C:\\Pics", ftStandard), row.pics);
                if (!row.parent.empty())
                    add(Root("C:\\", ftStandard)->AddFolder("Pics"), row.parent);
                EXPECT_EQ(Search(), row.expected);
            }
}

TEST_F(DuplicateSearch, GroupsOwnTheirMembers)
{
    TTWFolderNode* pics = Root("C:\\Pics", ftStandard);
    TTWFileNode* a = Picture(pics, "a", SigAt(0));
    TTWFileNode* b = Picture(pics, "b", SigAt(0));
    auto owned = std::make_unique<TTWDupeParent>(a);
    TTWDupeParent* group = owned.get();
    // The group owns what AddChild returns; the raw pointers here are for looking only.
    TTWDupeChild* first = group->AddChild(b);
    TTWDupeChild* second = group->AddChild(a);
    EXPECT_EQ(first->Parent, group);
    EXPECT_EQ(first->Errors, 0);
    EXPECT_FALSE(first->ExactMatch);
    // The destructor must take the member out of Children. If it stayed there, the group would
    // delete it a second time when it is cleared.
    delete first; // a single member leaves its group
    EXPECT_EQ(group->Children, std::vector<TTWDupeChild*>{second});
    // Moves ownership to the manager; group keeps pointing to the same object until
    // ClearDupeGroups destroys it together with its remaining member.
    m.DupeGroups.push_back(std::move(owned));
    m.ClearDupeGroups();
    EXPECT_TRUE(m.DupeGroups.empty());
}

// Size and date of the entry's file as a scan takes them.
void AsScanned(TTWFileNode* file)
{
    qv::DirEntry e;
    ASSERT_EQ(qv::LookUpEntryExactly(file->GetFullPath(), e), qv::ExactEntryKind::RegularFile) << file->Name;
    file->Size = e.size;
    file->Date = e.date;
}

TEST(DeleteMarkedFiles, DeletesMarkedFilesOnDiskAndFlagsThemMissing)
{
    qvtest::TempDriveC disk;
    disk.write("Pics/keep.jpg", "k");
    disk.write("Pics/marked.jpg", "m");
    disk.write("Pics/sub/deep.jpg", "d");
    disk.write("Pics/lost/hidden.jpg", "h");
    disk.write("Pics/z/last.jpg", "l");
    TTWCatalogManager m;
    TTWRootNode* root = m.AddCatalog()->AddRoot();
    root->RootFolder->Name = qvtest::TempDriveC::Drive("Pics");
    TTWFolderNode* pics = root->RootFolder;
    TTWFileNode* keep = pics->AddFile("keep.jpg");
    TTWFileNode* markedFile = pics->AddFile("marked.jpg");
    // Stands in the tree but was never written to the drive, so it is also left out of the
    // AsScanned loop below, where the lookup would fail.
    TTWFileNode* deleted = pics->AddFile("deleted.jpg"); // gone from disk
    TTWFileNode* deep = pics->AddFolder("sub")->AddFile("deep.jpg");
    TTWFolderNode* lost = pics->AddFolder("lost");
    TTWFileNode* hidden = lost->AddFile("hidden.jpg");
    TTWFileNode* last = pics->AddFolder("z")->AddFile("last.jpg");
    // Passes over the whole folder: the marked file below it stays on disk, is not reported and is
    // not flagged.
    lost->Missing = true;
    for (TTWFileNode* f : {markedFile, deleted, deep, hidden, last})
        f->Marked = true;
    for (TTWFileNode* f : {keep, markedFile, deep, hidden, last})
        AsScanned(f);

    std::vector<std::pair<std::string, qv::DeletionOutcome>> heard;
    // The result counts marked files that could not be removed. A file already gone is reported as
    // Gone but does not count, so 0 is expected.
    EXPECT_EQ(m.DeleteMarkedFiles(
                  false, [&](TTWFileNode& f, qv::DeletionOutcome outcome) { heard.emplace_back(f.Name, outcome); }),
              0u);
    using O = qv::DeletionOutcome;
    // Files of a folder come before its subfolders, in the order they were added. last.jpg shows
    // that the walk goes on after the missing folder.
    EXPECT_EQ(
        heard,
        (std::vector<std::pair<std::string, O>>{
            {"marked.jpg", O::Deleted}, {"deleted.jpg", O::Gone}, {"deep.jpg", O::Deleted}, {"last.jpg", O::Deleted}}));
    // A deleted file stays in the tree and keeps its mark; the Missing flag is what changes.
    for (TTWFileNode* f : {markedFile, deleted, deep, last})
        EXPECT_TRUE(f->Missing && f->Marked) << f->Name;
    for (const char* gone : {"Pics/marked.jpg", "Pics/sub/deep.jpg", "Pics/z/last.jpg"})
        EXPECT_FALSE(std::filesystem::exists(disk.path() / gone)) << gone;
    EXPECT_FALSE(keep->Missing);
    EXPECT_FALSE(hidden->Missing);
    EXPECT_TRUE(std::filesystem::exists(disk.path() / "Pics/lost/hidden.jpg"));

    heard.clear();
    // The files still carry their marks, but are now missing, so a second call passes over them
    // without asking the handler.
    EXPECT_EQ(m.DeleteMarkedFiles(false, [&](TTWFileNode& f, qv::DeletionOutcome o) { heard.emplace_back(f.Name, o); }),
              0u);
    EXPECT_TRUE(heard.empty());
}

// Entries whose names climb out of their cataloged folder (a database loader refuses them, but
// the tree can hold anything) are never deleted, nor flagged.
TEST(DeleteMarkedFiles, NothingOutsideTheCatalogedFolderIsDeleted)
{
    qvtest::TempDriveC disk;
    disk.write("victim.txt", "v");
    disk.write("up.jpg", "u");
    disk.write("Pics2/near.jpg", "n");
    disk.write("Pics/in.jpg", "i");
    TTWCatalogManager m;
    TTWRootNode* root = m.AddCatalog()->AddRoot();
    root->RootFolder->Name = qvtest::TempDriveC::Drive("Pics");
    TTWFolderNode* pics = root->RootFolder;
    std::vector<TTWFileNode*> outside = {pics->AddFile("..\\..\\victim.txt"), pics->AddFolder("..")->AddFile("up.jpg"),
                                         pics->AddFile("..\\Pics2\\near.jpg"), pics->AddFile("a/../../up.jpg")};
    // The counterpart: a marked file inside the folder, which must be deleted in the same call.
    TTWFileNode* in = pics->AddFile("in.jpg");
    for (TTWFileNode* f : outside) {
        f->Marked = true;
        AsScanned(f);
    }
    in->Marked = true;
    AsScanned(in);

    std::vector<qv::DeletionOutcome> outcomes;
    // Counts files rather than entries: four entries, one file named twice, so 3. The handler
    // likewise hears Outside three times.
    EXPECT_EQ(m.DeleteMarkedFiles(false, [&](TTWFileNode&, qv::DeletionOutcome o) { outcomes.push_back(o); }),
              outside.size() - 1); // up.jpg is named twice
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), qv::DeletionOutcome::Outside), 3);
    // These files still exist, so flagging them as missing would make the tree disagree with the
    // disk.
    for (TTWFileNode* f : outside)
        EXPECT_FALSE(f->Missing) << f->Name;
    for (const char* kept : {"victim.txt", "up.jpg", "Pics2/near.jpg"})
        EXPECT_TRUE(std::filesystem::exists(disk.path() / kept)) << kept;
    EXPECT_TRUE(in->Missing);
    EXPECT_FALSE(std::filesystem::exists(disk.path() / "Pics/in.jpg"));
}

} // namespace
