// The analysis with threads that read and decode ahead, against the analysis file by file (no
// workers): on one photo library with links, files gone since the scan and a memory card, and
// with handlers that meddle, every file's results, every event, message and state must be the
// same, in the same order.

#include "engine/picture/AnalysisPipeline.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "PictureWriter.h"
#include "util/FakeDrive.h"
#include "util/MessageRecorder.h"
#include "util/PhotoLibrary.h"
#include "util/SyntheticCatalog.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// True when building with address or thread sanitizing. The tests below then try a single worker
// count, and the second one writes 160 pictures instead of 600.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Pads to sixteen digits, so 255 gives 00000000000000ff; with the closing zero that is 17 bytes of
// the 24.
std::string Hex(std::uint64_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

using qvtest::AllEntries;

// What the analysis leaves in an entry.
std::string Describe(TTWFileNode* f)
{
    // Whatever two runs must agree on has to be in this line, as the tests compare nothing else of
    // an entry. The ratio goes in as its bits, so that a difference in the last place shows, which
    // decimal text would round away.
    std::string line = f->GetFullPath() + (f->Missing ? " missing" : "") + " size " + std::to_string(f->Size) +
                       " crc " + std::to_string(f->CRC) + " " + std::to_string(f->Width) + "x" +
                       std::to_string(f->Height) + " ratio " + Hex(std::bit_cast<std::uint64_t>(f->Ratio)) + " sig ";
    // An entry without a signature ends after "sig ". Otherwise each element becomes one character
    // counted from '0': 3 gives '3', 12 gives '<'. Larger values are thus no digits, but they stay
    // distinct.
    if (const std::uint8_t* s = f->Signature.Get())
        for (std::size_t i = 0; i < qv::SignatureBlock::Size; ++i)
            line += static_cast<char>('0' + s[i]);
    return line;
}

// Where the analysis is started: the first two at the manager, ForcedCard at the second catalog,
// Folder at the root folder of C:\Inbox. Run turns each into its call.
enum class Level { All, SignaturesOnly, ForcedCard, Folder };

// What the OnAnalyzeFile handler does at its n-th call (from 1), with the walk's files.
struct Meddling
{
    TTWCatalogManager* manager = nullptr;
    // Filled once after the scans, so entries that a nested refresh adds are not in it.
    std::vector<TTWFileNode*> walk; // the files in the walk's order, as scanned
    const fs::path* c = nullptr;    // the host folder of C:

    // Cuts off the three characters of "C:\" and turns the backslashes: C:\Inbox\a.jpg becomes
    // Inbox/a.jpg below the host folder. Ask OnC first, as a path on E: would be mapped into the
    // folder of C: as well.
    fs::path HostOf(const TTWFileNode* f) const
    {
        std::string rel = f->GetFullPath().substr(3);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        return *c / rel;
    }
    // Null when f is not in the walk or has fewer than n files after it; with n = 1 the last file
    // gives null. Callers must check the result.
    TTWFileNode* After(const TTWFileNode* f, std::size_t n) const
    {
        for (std::size_t k = 0; k + n < walk.size(); ++k)
            if (walk[k] == f)
                return walk[k + n];
        return nullptr;
    }
    // Same size, other content: one byte in the middle flipped.
    static void Rewrite(const fs::path& p)
    {
        // Opening for both reading and writing neither empties the file nor creates it. If it is
        // already gone, tellg gives -1 and the size check below returns.
        std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(0, std::ios::end);
        const auto size = static_cast<std::streamoff>(file.tellg());
        if (size < 2)
            return;
        file.seekg(size / 2);
        const char b = static_cast<char>(file.get());
        // The read moved the one position that a file stream has for reading and writing, and a
        // change from reading to writing needs a seek anyway. With 10 bytes, the byte at offset 5
        // is read and then replaced.
        file.seekp(size / 2);
        // The mask is not zero, so the byte is sure to change.
        file.put(static_cast<char>(b ^ 0x5a));
    }
    // Takes null, so that the result of After can be passed straight in.
    bool OnC(const TTWFileNode* f) const { return f && f->GetFullPath().rfind("C:\\", 0) == 0; }
};

struct Scenario
{
    const char* Name;
    Level Run;
    // Called after the file's event is recorded. Whether it is empty also decides which worker
    // counts the test tries.
    std::function<void(Meddling&, int call, TTWFileNode* file, bool& doInherit)> Meddle; // may be empty
};

// GoogleTest finds this by its name and prints the scenario's name in messages instead of its raw
// bytes.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.Name;
}

class AnalysisDifferential : public testing::TestWithParam<Scenario>
{
  protected:
    // Written once for all scenarios and only copied from by Run, so what one handler deletes or
    // rewrites cannot reach the next run.
    static inline qvtest::TempDir* s_library = nullptr;

    static void SetUpTestSuite()
    {
        s_library = new qvtest::TempDir;
        qvtest::WritePhotoLibrary(s_library->path());
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }

    struct Outcome
    {
        // In the order they happened. The comparison is of the whole list, so a swapped pair fails
        // just as a lost event does.
        std::vector<std::string> events;
        std::vector<std::string> files;
    };

    // One run on a fresh copy of the library: C: holds it, E: is a memory card, F: a card reader
    // without a card.
    static Outcome Run(const Scenario& s, int workers)
    {
        qvtest::TempDir disks;
        const fs::path c = disks.path() / "c";
        fs::copy(s_library->path(), c, fs::copy_options::recursive);
        // The links are made after the copy, because a recursive copy with these options follows
        // symbolic links and turns hard links into separate files. The target is relative to
        // Inbox, so it leads into this run's own copy.
        fs::create_symlink("../Photos/Collection/meadow.jpg", c / "Inbox/meadow link.jpg");
        fs::create_hard_link(c / "Photos/Standard/street.jpg", c / "Inbox/street hard link.jpg");
        fs::create_directories(disks.path() / "e/DCIM/100CAM");
        for (const char* name : {"DSC01234.JPG", "IMG_0002.jpg", "truncated.jpg"})
            fs::copy_file(c / "Inbox/camera" / name, disks.path() / "e/DCIM/100CAM" / name);
        fs::create_directories(disks.path() / "f");
        qv::FakeDriveTableScope table(
            {qvtest::Drive('C', c.string(), qv::DRIVE_FIXED, "DATA"),
             qvtest::Drive('E', (disks.path() / "e").string(), qv::DRIVE_REMOVABLE, "CARD"),
             qvtest::Drive('F', (disks.path() / "f").string(), qv::DRIVE_REMOVABLE, "", false)});

        TTWCatalogManager m;
        m.SetAnalysisWorkers(workers);
        Outcome out;
        Meddling meddling{&m, {}, &c};
        // Starts anew with each run, so that a handler meddles at the same files whatever the
        // number of workers.
        int calls = 0;
        // Names a sender by its place, as addresses differ from run to run: db0/1 is the second
        // root of the first catalog, C:\Inbox.
        const auto who = [&](TObject* sender) {
            if (sender == &m)
                return std::string("manager");
            for (int i = 0; i < m.Catalogs.Count(); ++i) {
                if (sender == m.Catalogs.GetItem(i))
                    return "db" + std::to_string(i);
                for (int j = 0; j < m.Catalogs.GetItem(i)->Roots.Count(); ++j)
                    if (sender == m.Catalogs.GetItem(i)->Roots.GetItem(j))
                        return "db" + std::to_string(i) + "/" + std::to_string(j);
            }
            return std::string("?");
        };
        // Bound first: the entries copy the handlers of their creators.
        m.OnStateChange = [&](TObject* sender, TTWState state) {
            out.events.push_back("state " + who(sender) + " " + std::to_string(state));
        };
        m.OnAnalyzeFile = [&](TTWFileNode* file, bool crc, bool signature, bool& doInherit) {
            // Recorded before the handler meddles, so whatever the meddling sets off comes after
            // it in the list.
            out.events.push_back("file " + file->GetFullPath() + " " + std::to_string(crc) + std::to_string(signature));
            if (s.Meddle)
                s.Meddle(meddling, ++calls, file, doInherit);
        };
        m.OnAnalyzeFileError = [&](TTWFileNode* file, bool, bool, const std::exception& e) {
            out.events.push_back("error " + file->GetFullPath() + ": " + e.what());
        };
        TTWCatalog* photos = m.AddCatalog();
        TTWCatalog* cards = m.AddCatalog();
        // The order matters: Level::Folder and the StartsARefresh handler reach C:\Inbox as root 1
        // of the first catalog.
        for (const auto& [db, path] : {std::pair{photos, "C:\\Photos"}, std::pair{photos, "C:\\Inbox"},
                                       std::pair{cards, "E:\\"}, std::pair{cards, "F:\\"}}) {
            TTWRootNode* root = db->AddRoot();
            root->IncludeSubfolders = true;
            root->SetPath(path);
            // The reader on F: has no card, so its root is added but not scanned.
            if (db != cards || path[0] != 'F')
                root->Refresh(true);
        }
        // Drops what setting up and scanning reported; only the analysis is compared.
        out.events.clear();
        meddling.walk = AllEntries(m);
        // Gone since the scan.
        fs::remove(c / "Photos/Standard/snow.jpg");
        fs::remove(c / "Inbox/garden.jpg");

        // Answers each box with OK, so that no run waits for a user, and keeps its text as an
        // event. The hook refers to this run's outcome and must be taken out before Run returns.
        auto previous = qv::SetMessageBoxHook([&](const qv::MessageBoxRequest& r) {
            out.events.push_back("box " + r.text);
            return static_cast<int>(qv::mrOk);
        });
        try {
            switch (s.Run) {
            case Level::All:
                m.AnalyzeAll(true, true);
                break;
            case Level::SignaturesOnly:
                m.AnalyzeAll(false, true);
                break;
            case Level::ForcedCard:
                cards->Analyze(true, true, true);
                break;
            case Level::Folder:
                photos->Roots.GetItem(1)->RootFolder->AnalyzeFiles(true, true, false);
                break;
            }
        } catch (const std::exception& e) {
            // An exception that leaves the analysis is an event too, so the runs must raise the
            // same text at the same point. Catching it here also lets the hook be restored below.
            out.events.push_back(std::string("raised ") + e.what());
        }
        qv::SetMessageBoxHook(previous);
        // Walked afresh instead of using the earlier walk, so entries added by a nested refresh
        // are compared too.
        for (TTWFileNode* f : AllEntries(m))
            out.files.push_back(Describe(f));
        return out;
    }
};

TEST_P(AnalysisDifferential, SameResultsAndEventsWithAnyNumberOfWorkers)
{
    const Outcome expected = Run(GetParam(), 0);
    // Guards against a library that was not written or not scanned, where comparing two empty
    // lists would prove nothing.
    ASSERT_GT(expected.files.size(), 30u);
    // One worker is no look-ahead at all; a plain run tries it, and a few more counts. Sanitizer
    // builds check the threads, not the counts: one count will do.
    const std::vector<int> counts = kSanitized          ? std::vector<int>{3}
                                    : GetParam().Meddle ? std::vector<int>{2, 8}
                                                        : std::vector<int>{1, 2, 3, 8};
    for (const int workers : counts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // The count belongs to the class and goes on across runs, so only its growth during this
        // run tells anything.
        const std::uint64_t usedBefore = qv::AnalysisPipeline::UsedCount();
        const Outcome got = Run(GetParam(), workers);
        EXPECT_EQ(got.events, expected.events);
        EXPECT_EQ(got.files, expected.files);
        // Equal results alone would also come from a pipeline that never ran. With one worker
        // there is no look-ahead to count.
        if (workers >= 2) {
            EXPECT_GT(qv::AnalysisPipeline::UsedCount(), usedBefore) << "nothing was prepared ahead";
        }
    }
}

// The function at the end makes each scenario's name part of a test name, so names must be unique
// and of letters and digits. SkipsEveryThirdFile clears doInherit at calls 3, 6, 9 and so on.
INSTANTIATE_TEST_SUITE_P(
    Handlers, AnalysisDifferential,
    testing::Values(Scenario{"Plain", Level::All, {}}, Scenario{"SignaturesOnly", Level::SignaturesOnly, {}},
                    Scenario{"ForcedCard", Level::ForcedCard, {}}, Scenario{"FolderLevel", Level::Folder, {}},
                    Scenario{"SkipsEveryThirdFile", Level::All,
                             [](Meddling&, int call, TTWFileNode*, bool& doInherit) { doInherit = call % 3 != 0; }},
                    Scenario{"FlagsFilesMissing", Level::All,
                             [](Meddling& m, int call, TTWFileNode* file, bool&) {
                                 // Flags the current file at calls 7, 14 and so on, and the one
                                 // after it at calls 5, 10 and so on; call 35 flags both. Workers
                                 // may already have prepared a file that is flagged here.
                                 if (call % 7 == 0)
                                     file->SetMissing(true);
                                 if (call % 5 == 0)
                                     if (TTWFileNode* next = m.After(file, 1))
                                         next->SetMissing(true);
                             }},
                    // The file itself after its presence check, and the next ones just before their turn.
                    Scenario{"DeletesAndRewritesFiles", Level::All,
                             [](Meddling& m, int call, TTWFileNode* file, bool&) {
                                 // Works in rounds of six calls: 1 rewrites the current file, 2
                                 // deletes it, 3 rewrites the next, 4 deletes the next, 5 and 6 do
                                 // nothing. A rewrite keeps the size, so results differ if bytes
                                 // read ahead of it are used.
                                 if (call % 6 == 1 && m.OnC(file))
                                     Meddling::Rewrite(m.HostOf(file));
                                 // Removing a file that is already gone returns false and does not
                                 // throw.
                                 if (call % 6 == 2 && m.OnC(file))
                                     fs::remove(m.HostOf(file));
                                 if (call % 6 == 3)
                                     if (TTWFileNode* next = m.After(file, 1); m.OnC(next))
                                         Meddling::Rewrite(m.HostOf(next));
                                 if (call % 6 == 4)
                                     if (TTWFileNode* next = m.After(file, 1); m.OnC(next))
                                         fs::remove(m.HostOf(next));
                             }},
                    Scenario{"CancelsMidRun", Level::All,
                             [](Meddling& m, int call, TTWFileNode*, bool&) {
                                 // Files after the twelfth may be prepared by then; none of that
                                 // may show in the events or the entries.
                                 if (call == 12)
                                     m.manager->Cancel();
                             }},
                    // A refresh nested in the analysis sees a file grown and a new one.
                    Scenario{"StartsARefresh", Level::All,
                             [](Meddling& m, int call, TTWFileNode* file, bool&) {
                                 // Acts at one call only, so the refreshes and the appended text
                                 // happen once in a run.
                                 if (call != 5)
                                     return;
                                 // These streams are temporaries, closed at the end of their
                                 // statements, so the text is written out before the refreshes
                                 // look at the files.
                                 std::ofstream(*m.c / "Inbox/todo.txt", std::ios::app) << "and the cellar\n";
                                 std::ofstream(*m.c / "Photos/Standard/new.txt") << "new\n";
                                 std::ofstream(*m.c / "Inbox/new.txt") << "new too\n";
                                 file->GetRoot()->Refresh(true);
                                 m.manager->Catalogs.GetItem(0)->Roots.GetItem(1)->Refresh(true);
                             }}),
    [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.Name); });

} // namespace

namespace {

// A folder of many small pictures, as thumbnails are: JPEGs, bitmaps and GIFs of a few sizes in
// turn, each distinct, and more of them than the look-ahead holds, so that the memory of each
// content serves others of other sizes after it. With workers the results are those file by file.
TEST(AnalysisDifferentialSmallPictures, SameResultsWithAnyNumberOfWorkers)
{
    qvtest::TempDir disk;
    const int count = kSanitized ? 160 : 600;
    // Five sizes against a cycle of four formats, so a pair of size and format comes back only
    // after 20 pictures: 0 and 20 are both 320 x 240 JPEGs, while 10 is a bitmap of that size.
    static constexpr int kSizes[][2] = {{320, 240}, {96, 72}, {160, 120}, {33, 17}, {240, 320}};
    for (int i = 0; i < count; ++i) {
        const auto& size = kSizes[i % std::size(kSizes)];
        const qv::Bitmap picture = qvtools::PhotoLikePicture(size[0], size[1], static_cast<unsigned>(i));
        // A hundred pictures to a folder: number 237 goes to Thumbs/2/237.
        const std::string name = "Thumbs/" + std::to_string(i / 100) + "/" + std::to_string(i);
        std::vector<std::uint8_t> bytes;
        switch (i % 4) {
        case 0:
        case 1:
            bytes = qvtools::EncodeJpeg(picture, {85});
            disk.write(name + ".jpg", std::string(bytes.begin(), bytes.end()));
            break;
        case 2:
            bytes = qvtools::EncodeBmp(picture);
            disk.write(name + ".bmp", std::string(bytes.begin(), bytes.end()));
            break;
        default: {
            // A GIF holds palette indexes and no full colours, so the picture is reduced first.
            const qvtools::IndexedImage indexed = qvtools::Quantized(picture);
            bytes = qvtools::EncodeGif(indexed.width, indexed.height, indexed.palette, {{0, 0, indexed, false, false}});
            disk.write(name + ".gif", std::string(bytes.begin(), bytes.end()));
        }
        }
    }
    qv::FakeDriveTableScope table({qvtest::Drive('C', disk.str(), qv::DRIVE_FIXED, "DATA")});
    // Builds a new manager and scans again each time, so no result is carried over from the run
    // before. Error lines come first, then one line for each entry. The files are shared by the
    // runs, as nothing here changes them.
    const auto analyse = [&](int workers) {
        TTWCatalogManager m;
        std::vector<std::string> lines;
        m.OnAnalyzeFileError = [&](TTWFileNode* file, bool, bool, const std::exception& e) {
            lines.push_back("error " + file->GetFullPath() + ": " + e.what());
        };
        TTWRootNode* root = m.AddCatalog()->AddRoot();
        root->IncludeSubfolders = true;
        root->SetPath("C:\\Thumbs");
        root->Refresh(true);
        m.SetAnalysisWorkers(workers);
        m.AnalyzeAll(true, true);
        for (TTWFileNode* f : AllEntries(m))
            lines.push_back(Describe(f));
        return lines;
    };
    const std::vector<std::string> expected = analyse(0);
    // One line for each picture and no room for an error line beside them, so the reference run
    // must have read them all.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(count));
    for (const int workers : kSanitized ? std::vector<int>{8} : std::vector<int>{2, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const std::uint64_t usedBefore = qv::AnalysisPipeline::UsedCount();
        EXPECT_EQ(analyse(workers), expected);
        // Exact here, unlike the test above: with no handler meddling, each picture must come from
        // the look-ahead once. The line before makes the run that is counted, so it has to stay
        // first.
        EXPECT_EQ(qv::AnalysisPipeline::UsedCount() - usedBefore, static_cast<std::uint64_t>(count));
    }
}

} // namespace
