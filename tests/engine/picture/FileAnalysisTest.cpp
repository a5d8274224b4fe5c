/*
 * Runs the analysis of a cataloged tree (manager, catalogs, cataloged folders, folders, files) on
 * real files in a temporary directory and checks the CRC, signature, size, counts and states it
 * leaves. The fixture maps C: and E: onto that directory and hooks the manager's callbacks, which
 * append to shared logs of events, flags and errors. A typical test writes files with Put, scans
 * them with AddFolder, calls AnalyzeAll and compares the logs and the file nodes with literals.
 * Files must be on disk before the scan, since the scan creates their nodes, and a log is cleared
 * before a second run is compared.
 */
#include "engine/picture/GreyPalette.h"
#include "engine/picture/ImageMask.h"
#include "engine/picture/PictureSignature.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"

#include "util/FakeDrive.h"
#include "util/MessageRecorder.h"
#include "util/SignatureLevels.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qvtest::Drive;

// Reads the whole picture in binary mode. A file that cannot be opened gives an empty string and
// no error here, so a wrong name shows up later as a failed expectation on the analysis.
std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using qvtest::Levels;

// Searches depth first: the folder's own files, then each child folder in chain order. The first
// match wins, so a name used in two folders finds the earlier one. Returns nullptr when the name
// is nowhere or the tree is empty, and many callers below dereference the result directly.
TTWFileNode* FindFile(TTWFolderNode* folder, const std::string& name)
{
    if (folder == nullptr)
        return nullptr;
    if (TTWFileNode* f = folder->FindFile(name))
        return f;
    for (TTWFolderNode* c = folder->FirstChild; c != nullptr; c = c->Next)
        if (TTWFileNode* f = FindFile(c, name))
            return f;
    return nullptr;
}

} // namespace

// C: is a fixed disk holding C:\Photos and C:\More; E: is a card reader without a card.
class FileAnalysisTest : public ::testing::Test
{
  protected:
    // Declared before the table and the manager, so the directory is destroyed after both of them.
    qvtest::TempDir disks;
    std::unique_ptr<qv::FakeDriveTableScope> table;
    std::unique_ptr<TTWCatalogManager> manager;

    std::vector<std::string> events; // "file NAME", "state WHO N"
    std::vector<std::string> errors; // "NAME: message"
    qvtest::MessageRecorder recorder;
    // Two digits per call, CRC first: "01" is a call for the signature alone, "10" one for the CRC
    // alone.
    std::vector<std::string> flags;                  // the CRC and signature flags each handler call saw
    // May change the bool, which is the analysis's own doInherit passed through by reference, and
    // may throw; the exception then leaves the handler and reaches the analysis. Empty means the
    // handler just records.
    std::function<void(TTWFileNode*, bool&)> onFile; // what the OnAnalyzeFile handler does

    void SetUp() override
    {
        disks.mkdir("c/Photos");
        disks.mkdir("c/More");
        disks.mkdir("e");
        table = std::make_unique<qv::FakeDriveTableScope>(
            std::vector<qv::DriveEntry>{Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA"),
                                        Drive('E', (disks.path() / "e").string(), qv::DRIVE_REMOVABLE, "CARD", false)});
        manager = std::make_unique<TTWCatalogManager>();
        // The file is logged before onFile runs, so a file whose handler throws still appears in
        // Files(). doInherit must arrive as true: doing the work is the default, and a handler has
        // to opt out.
        manager->OnAnalyzeFile = [this](TTWFileNode* file, bool crc, bool signature, bool& doInherit) {
            EXPECT_TRUE(doInherit);
            flags.push_back(std::to_string(crc) + std::to_string(signature));
            events.push_back("file " + file->Name);
            if (onFile)
                onFile(file, doInherit);
        };
        manager->OnAnalyzeFileError = [this](TTWFileNode* file, bool, bool, const std::exception& e) {
            errors.push_back(file->Name + ": " + e.what());
        };
        // Turns the sender into a name by comparing pointers: "manager", "db0" for the first
        // catalog, "db0/1" for that catalog's second cataloged folder. A sender that matches none
        // of them is logged as "?". The index is looked up at the time of the event. In the
        // expected lists, state 3 marks the start of an analysis and 0 the return to idle.
        manager->OnStateChange = [this](TObject* sender, TTWState state) {
            std::string who = sender == manager.get() ? "manager" : "?";
            for (int i = 0; i < manager->Catalogs.Count(); ++i) {
                TTWCatalog* c = manager->Catalogs.GetItem(i);
                if (sender == c)
                    who = "db" + std::to_string(i);
                for (int j = 0; j < c->Roots.Count(); ++j)
                    if (sender == c->Roots.GetItem(j))
                        who = "db" + std::to_string(i) + "/" + std::to_string(j);
            }
            events.push_back("state " + who + " " + std::to_string(static_cast<int>(state)));
        };
    }

    // The handlers capture this and write to vectors declared after the manager, which would be
    // destroyed before it. Resetting the manager here means a callback raised while it is torn
    // down still finds them alive.
    void TearDown() override { manager.reset(); }

    // The path is relative to C:, with forward slashes: "Photos/a.jpg" is seen by the catalog as
    // C:\Photos\a.jpg.
    void Put(const std::string& relative, const std::string& content) { disks.write("c/" + relative, content); }

    // A cataloged folder scanned from its directory; state events of the scan are dropped.
    TTWRootNode* AddFolder(TTWCatalog* db, const std::string& path)
    {
        TTWRootNode* root = db->AddRoot();
        // Set before Refresh, which does the scan, so that files such as Photos/sub/e.gif get
        // nodes too.
        root->IncludeSubfolders = true;
        root->SetPath(path);
        root->Refresh(true);
        // Drops the whole log, not just this folder's part, so events a test wants to check must
        // come after its last AddFolder.
        events.clear();
        return root;
    }

    // The events of one kind, without the word that names the kind.
    std::vector<std::string> EventsOf(std::string_view kind) const
    {
        std::vector<std::string> out;
        // rfind with position 0 can match at the start only, so this is a prefix test. With the
        // kind "file ", the event "file a.jpg" gives "a.jpg".
        for (const std::string& e : events)
            if (e.rfind(kind, 0) == 0)
                out.push_back(e.substr(kind.size()));
        return out;
    }
    std::vector<std::string> Files() const { return EventsOf("file "); }
    std::vector<std::string> States() const { return EventsOf("state "); }
};

TEST(ImageMask, WholeExtensionsOnly)
{
    EXPECT_EQ(ImageMask, "*.JPG;*.JPEG;*.GIF;*.BMP");
    // Case does not matter, and dots in folder names or a network path must not confuse the search
    // for the extension.
    for (const char* yes : {"C:\\a.JPG", "a.jpg", "C:\\x.y\\a.JPEG", "a.Gif", "a.bmp", "\\\\nas\\p\\a.jpeg"})
        EXPECT_TRUE(qv::HasPictureExtension(yes)) << yes;
    // Many of these are pieces of the mask: ".JP", ".GI" and even ".JPG;" occur inside it, so a
    // plain substring search would accept them. "C:\x.jpg\a" has its dot in the folder name, and
    // the file itself has no extension.
    for (const char* no : {"a.JPE", "a.JP", "a.J", "a.GI", "a.BM", "a.B", "a.", "a", "a.PNG", "a.TIF", "C:\\x.jpg\\a",
                           "a.jpg.txt", "a.PG", "a.JPG;"})
        EXPECT_FALSE(qv::HasPictureExtension(no)) << no;
}

TEST_F(FileAnalysisTest, EveryPresentFileGetsItsCrcAndPicturesTheirSignature)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("Photos/b.BMP", Fixture("info24.bmp"));
    // The standard check input for CRC-32, so the expected CRC below does not depend on the
    // project's own code.
    Put("Photos/c.txt", "123456789");
    Put("Photos/d.JP", "not a picture, and no picture extension either");
    Put("Photos/sub/e.gif", Fixture("two_images.gif"));
    Put("Photos/sub/f.jpg", Fixture("eighth.jpg"));
    TTWRootNode* root = AddFolder(manager->AddCatalog(), "C:\\Photos");

    manager->AnalyzeAll(true, true);

    // Files before subfolders, in chain order, each announced once.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "b.BMP", "c.txt", "d.JP", "e.gif", "f.jpg"}));
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(States(), (std::vector<std::string>{"manager 3", "db0 3", "db0/0 3", "db0/0 0", "db0 0", "manager 0"}));

    TTWFileNode* c = FindFile(root->RootFolder, "c.txt");
    // The CRC-32 check value for "123456789". Its top bit is set, so as a signed 32-bit number it
    // is negative; the cast makes the comparison unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(c->CRC), 0xCBF43926u);
    EXPECT_FALSE(c->Signature.Assigned());
    EXPECT_NE(FindFile(root->RootFolder, "d.JP")->CRC, 0);
    EXPECT_FALSE(FindFile(root->RootFolder, "d.JP")->Signature.Assigned());

    // The signature made from the bytes read for the CRC is the file's own.
    struct Expected
    {
        const char* name;
        const char* fixture;
        int width, height;
    };
    for (const Expected& x : {Expected{"a.jpg", "baseline420.jpg", 160, 120}, Expected{"b.BMP", "info24.bmp", 64, 48},
                              Expected{"e.gif", "two_images.gif", 64, 48}, Expected{"f.jpg", "eighth.jpg", 640, 480}}) {
        TTWFileNode* f = FindFile(root->RootFolder, x.name);
        ASSERT_NE(f, nullptr) << x.name;
        EXPECT_NE(f->CRC, 0) << x.name;
        EXPECT_EQ(f->Width, x.width) << x.name;
        EXPECT_EQ(f->Height, x.height) << x.name;
        // Exact equality is intended: the ratio must be the same double division. Without the
        // cast, 160 / 120 would be an integer division and give 1.
        EXPECT_EQ(f->Ratio, static_cast<double>(x.width) / x.height) << x.name;
        TSignature direct{};
        int w = 0;
        int h = 0;
        // Builds the reference straight from the file on disk, apart from the analysis run, then
        // stores it in a SignatureBlock so that both sides are compared in the same form.
        ASSERT_TRUE(MakeSignature(direct, w, h, f->GetFullPath(), *GreyPalette));
        qv::SignatureBlock expected;
        expected.Assign(direct.data());
        EXPECT_EQ(Levels(f->Signature), Levels(expected)) << x.name;
    }
    EXPECT_EQ(FindFile(root->RootFolder, "f.jpg")->Ratio, 1.3333333333333333);

    EXPECT_EQ(manager->Counts.Files, 6);
    // Files without a signature count as analysed too: c.txt and d.JP have just a CRC and are
    // among the six.
    EXPECT_EQ(manager->Counts.Analyzed, 6);

    // Nothing is read again: results already there stay, even when the file changed since.
    Put("Photos/a.jpg", Fixture("baseline444.jpg"));
    // Taken after the file was overwritten but before the second run, so these are the results of
    // the first content. A run that read the file again would change them.
    const std::int32_t crc = FindFile(root->RootFolder, "a.jpg")->CRC;
    const std::string signature = Levels(FindFile(root->RootFolder, "a.jpg")->Signature);
    manager->AnalyzeAll(true, true);
    EXPECT_EQ(FindFile(root->RootFolder, "a.jpg")->CRC, crc);
    EXPECT_EQ(Levels(FindFile(root->RootFolder, "a.jpg")->Signature), signature);
}

TEST_F(FileAnalysisTest, HostileFilesAreReportedAndTheRunGoesOn)
{
    const std::string jpeg = Fixture("baseline420.jpg");
    std::string hugeBmp = Fixture("info24.bmp");
    for (int i = 0; i < 4; ++i) {
        // A BMP keeps its width at byte 18 and its height at byte 22, four bytes each, lowest
        // first. 100000 is 0x186A0, so the loop writes A0 86 01 00 to both. The header then claims
        // ten thousand million pixels while the file holds the small picture's data.
        hugeBmp[18 + static_cast<std::size_t>(i)] = static_cast<char>(100000 >> (8 * i));
        hugeBmp[22 + static_cast<std::size_t>(i)] = static_cast<char>(100000 >> (8 * i));
    }
    static const char zeroGif[] = "GIF89a\0\0\0\0\x80\0\0"
                                  "\0\0\0\xff\xff\xff"
                                  ",\0\0\0\0\0\0\0\0\0"
                                  "\x02\x01\x44\0;";
    Put("Photos/1 truncated.jpg", jpeg.substr(0, 300));
    Put("Photos/2 garbage.jpg", "no picture here");
    Put("Photos/3 huge.bmp", hugeBmp);
    // The length is given because the data contains zero bytes: built from the pointer alone, the
    // string would end after "GIF89a". The 1 taken off is the literal's own terminator.
    Put("Photos/4 zero.gif", std::string(zeroGif, sizeof zeroGif - 1));
    Put("Photos/5 empty.jpg", "");
    Put("Photos/6 good.jpg", jpeg);
    TTWRootNode* root = AddFolder(manager->AddCatalog(), "C:\\Photos");

    manager->AnalyzeAll(true, true);

    // One error per file although both results were asked for: the CRC needs no decoding, so the
    // signature alone fails.
    EXPECT_EQ(errors, (std::vector<std::string>{"1 truncated.jpg: JPEG 错误 #59", "2 garbage.jpg: JPEG 错误 #53",
                                                "3 huge.bmp: Bitmap image is not valid",
                                                "4 zero.gif: Source bitmap too small", "5 empty.jpg: JPEG 错误 #42"}));
    // "5 empty.jpg" is left out because its CRC is 0, which the first check would reject.
    for (const char* name : {"1 truncated.jpg", "2 garbage.jpg", "3 huge.bmp", "4 zero.gif"}) {
        TTWFileNode* f = FindFile(root->RootFolder, name);
        EXPECT_NE(f->CRC, 0) << name; // the CRC is kept
        EXPECT_FALSE(f->Signature.Assigned()) << name;
        EXPECT_EQ(f->Width, 0) << name;
        EXPECT_EQ(f->Ratio, 0.0) << name;
    }
    EXPECT_TRUE(FindFile(root->RootFolder, "6 good.jpg")->Signature.Assigned());
    // An empty file's CRC is 0, which means "not computed": it counts as not analysed.
    EXPECT_EQ(manager->Counts.Analyzed, 5);

    // Failed pictures are tried again by the next analysis.
    errors.clear();
    manager->AnalyzeAll(true, true);
    // The five broken files still have no signature, so each is decoded and fails again; the good
    // one adds nothing.
    EXPECT_EQ(errors.size(), 5u);
}

TEST_F(FileAnalysisTest, CancelBetweenFilesLetsTheCurrentFileFinish)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Put(std::string("Photos/") + name, Fixture("baseline420.jpg"));
    Put("More/d.jpg", Fixture("baseline420.jpg"));
    TTWCatalog* first = manager->AddCatalog();
    AddFolder(first, "C:\\Photos");
    TTWRootNode* more = AddFolder(first, "C:\\More");
    TTWCatalog* second = manager->AddCatalog();
    AddFolder(second, "C:\\More");
    manager->Cancelled = true; // AnalyzeAll clears an old request

    // The request comes from inside b.jpg's own handler, before its results are computed. The
    // checks below show that b.jpg is still completed and that c.jpg is not started.
    onFile = [this](TTWFileNode* file, bool&) {
        if (file->Name == "b.jpg")
            manager->Cancel();
    };
    manager->AnalyzeAll(true, true);

    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(FindFile(first->Roots.GetItem(0)->RootFolder, "b.jpg")->Signature.Assigned());
    EXPECT_EQ(FindFile(first->Roots.GetItem(0)->RootFolder, "c.jpg")->CRC, 0);
    // Every level that ran returns to idle with fresh counts; the next folder and database never start.
    EXPECT_EQ(States(), (std::vector<std::string>{"manager 3", "db0 3", "db0/0 3", "db0/0 0", "db0 0", "manager 0"}));
    EXPECT_EQ(first->Counts.Analyzed, 2);
    EXPECT_EQ(manager->Counts.Analyzed, 2);
    // The request outlasts the run; it is the start of the next AnalyzeAll that clears it. Analyze
    // on a catalog does not clear it, which the next part relies on.
    EXPECT_TRUE(manager->Cancelled);

    // With the flag still set, a database analyses nothing but still recounts and reports.
    events.clear();
    // Emptied so that the four files found below (three in Photos, one in More) can only come from
    // a new count.
    first->Counts = {};
    first->Analyze(true, true, false);
    EXPECT_EQ(Files(), std::vector<std::string>{});
    EXPECT_EQ(States(), (std::vector<std::string>{"db0 3", "db0 0"}));
    EXPECT_EQ(first->Counts.Files, 4);
    // A cataloged folder does nothing at all.
    events.clear();
    more->Analyze(true, true, true);
    EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(FileAnalysisTest, HandlersCanSkipTheWorkAndTheirErrorsAreReported)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("Photos/b.jpg", Fixture("baseline420.jpg"));
    Put("Photos/c.jpg", Fixture("baseline420.jpg"));
    TTWRootNode* root = AddFolder(manager->AddCatalog(), "C:\\Photos");

    // Three cases: a.jpg skips quietly, b.jpg throws with doInherit still true, c.jpg clears
    // doInherit and then throws. As it is a reference, the value set before the throw survives.
    onFile = [](TTWFileNode* file, bool& doInherit) {
        if (file->Name == "a.jpg")
            doInherit = false;
        if (file->Name == "b.jpg")
            throw std::runtime_error("handler failed");
        if (file->Name == "c.jpg") {
            doInherit = false;
            throw std::runtime_error("handler failed after skipping");
        }
    };
    manager->AnalyzeAll(true, true);

    EXPECT_EQ(errors, (std::vector<std::string>{"b.jpg: handler failed", "c.jpg: handler failed after skipping"}));
    TTWFileNode* a = FindFile(root->RootFolder, "a.jpg");
    TTWFileNode* b = FindFile(root->RootFolder, "b.jpg");
    TTWFileNode* c = FindFile(root->RootFolder, "c.jpg");
    EXPECT_EQ(a->CRC, 0);
    EXPECT_FALSE(a->Signature.Assigned());
    // The error is handled; the analysis goes on with DoInherit as the handler left it.
    EXPECT_NE(b->CRC, 0);
    EXPECT_TRUE(b->Signature.Assigned());
    EXPECT_EQ(c->CRC, 0);

    // Skipped files are offered again next time.
    events.clear();
    onFile = nullptr;
    manager->AnalyzeAll(true, true);
    // b.jpg is announced as well, although it already has both results: the handler is called for
    // a present file whether or not work is left.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_NE(a->CRC, 0);
    EXPECT_TRUE(c->Signature.Assigned());
}

TEST_F(FileAnalysisTest, AVanishedFileIsFlaggedMissingWithANotice)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("Photos/gone.jpg", Fixture("baseline420.jpg"));
    Put("Photos/z.txt", "z");
    TTWRootNode* root = AddFolder(manager->AddCatalog(), "C:\\Photos");
    // Removed after the scan, so the node exists and is not yet marked missing when the run
    // reaches it.
    std::filesystem::remove(disks.path() / "c/Photos/gone.jpg");

    manager->AnalyzeAll(true, true);

    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"file missing"});
    // Its handler still runs; it is no error and the run goes on.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "gone.jpg", "z.txt"}));
    EXPECT_EQ(errors, std::vector<std::string>{});
    TTWFileNode* gone = FindFile(root->RootFolder, "gone.jpg");
    EXPECT_TRUE(gone->Missing);
    EXPECT_EQ(gone->CRC, 0);
    EXPECT_FALSE(gone->Signature.Assigned());
    // The entry flagged during the run is already left out of the count: three nodes, two files.
    EXPECT_EQ(manager->Counts.Files, 2);

    // A missing entry is passed over from then on.
    events.clear();
    recorder.boxes.clear();
    manager->AnalyzeAll(true, true);
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "z.txt"}));
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
}

TEST_F(FileAnalysisTest, AbsentFoldersAreSkippedOrRaiseWhenForced)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("More/b.jpg", Fixture("baseline420.jpg"));
    TTWCatalog* db = manager->AddCatalog();
    TTWRootNode* photos = AddFolder(db, "C:\\Photos");
    TTWRootNode* card = db->AddRoot();
    // Gets a path but no Refresh, as there is no card in E: to scan.
    card->SetPath("E:\\DCIM");
    TTWRootNode* more = AddFolder(db, "C:\\More");
    recorder.boxes.clear();
    events.clear();

    // Not forced: the card is skipped silently.
    manager->AnalyzeAll(true, true);
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(errors, std::vector<std::string>{});

    // Forced: the first folder is analysed, the card raises, the third is not reached and the
    // database is not recounted; every level is idle again.
    FindFile(photos->RootFolder, "a.jpg")->CRC = 0;
    // Puts b.jpg back to "not computed". If the run went on past the card, its CRC would be filled
    // in again and the last check of this test would fail.
    FindFile(more->RootFolder, "b.jpg")->CRC = 0;
    // Cleared so that a count of 0 afterwards shows that the recount was not reached.
    db->Counts = {};
    events.clear();
    try {
        db->Analyze(true, true, true);
        ADD_FAILURE() << "no location error";
    } catch (const ETWDBException& e) {
        EXPECT_STREQ(e.what(), "Please insert disk containing \r\nE:\\DCIM\r\nto your E: drive and try again.");
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"a.jpg"});
    // The card does enter state 3 before it raises, and goes back to idle while the exception
    // passes through, as does the database. No third folder appears.
    EXPECT_EQ(States(), (std::vector<std::string>{"db0 3", "db0/0 3", "db0/0 0", "db0/1 3", "db0/1 0", "db0 0"}));
    EXPECT_EQ(db->State, stIdle);
    EXPECT_EQ(card->State, stIdle);
    EXPECT_EQ(db->Counts.Files, 0);
    EXPECT_EQ(FindFile(more->RootFolder, "b.jpg")->CRC, 0);
}

TEST_F(FileAnalysisTest, FlagsChooseTheWorkAndFolderLevelNeedsNoManager)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("Photos/sub/b.jpg", Fixture("baseline420.jpg"));
    TTWRootNode* root = AddFolder(manager->AddCatalog(), "C:\\Photos");
    TTWFileNode* a = FindFile(root->RootFolder, "a.jpg");
    TTWFileNode* b = FindFile(root->RootFolder, "b.jpg");

    // The arguments are subfolders, CRC, signature, in that order.
    root->RootFolder->AnalyzeFiles(false, false, true); // signatures only, this folder only
    EXPECT_EQ(a->CRC, 0);
    EXPECT_TRUE(a->Signature.Assigned());
    EXPECT_FALSE(b->Signature.Assigned());

    root->RootFolder->AnalyzeFiles(true, true, false); // CRCs only, with subfolders
    EXPECT_NE(a->CRC, 0);
    EXPECT_NE(b->CRC, 0);
    EXPECT_FALSE(b->Signature.Assigned());
    // One entry per handler call: a.jpg for its signature, then a.jpg and b.jpg for their CRCs.
    EXPECT_EQ(flags, (std::vector<std::string>{"01", "10", "10"}));

    // A folder outside any cataloged folder is never cancelled.
    TTWFolderNode loose(nullptr);
    EXPECT_FALSE(loose.Cancelled());
    EXPECT_FALSE(root->Cancelled());
    // Set on the manager, yet seen from the folder, which asks upwards through its cataloged
    // folder.
    manager->Cancel();
    EXPECT_TRUE(root->RootFolder->Cancelled());
}

TEST_F(FileAnalysisTest, ReadErrorsOfTheCrcAndTheSignatureAreReportedSeparately)
{
    // /proc/self/mem is a regular file whose first page cannot be read.
    std::filesystem::create_symlink("/proc/self/mem", disks.path() / "c/Photos/mem.jpg");
    // C: is listed again beside P: because the second half of the test reads the link through
    // C:\Photos.
    qv::FakeDriveTableScope proc({Drive('P', "/proc/self", qv::DRIVE_FIXED, "PROC"),
                                  Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA")});
    TTWFolderNode folder(nullptr);
    folder.Name = "P:\\";
    TTWFileNode* mem = folder.AddFile("mem");
    // This folder belongs to no catalog, so the handler is set on the node itself.
    mem->SetOnAnalyzeFileError(manager->OnAnalyzeFileError);
    mem->Analyze(true, true);
    // A single error: "mem" has no picture extension, so no signature is tried after the CRC
    // fails.
    EXPECT_EQ(errors, std::vector<std::string>{"mem: 数据流读取错误"});
    EXPECT_EQ(mem->CRC, 0);

    // Under a picture's name it fails twice: for its CRC, then for its signature.
    errors.clear();
    TTWFolderNode photos(nullptr);
    photos.Name = "C:\\Photos\\";
    TTWFileNode* picture = photos.AddFile("mem.jpg");
    picture->SetOnAnalyzeFileError(manager->OnAnalyzeFileError);
    picture->Analyze(true, true);
    EXPECT_EQ(errors, (std::vector<std::string>{"mem.jpg: 数据流读取错误", "mem.jpg: 数据流读取错误"}));
    EXPECT_EQ(picture->CRC, 0);
    EXPECT_FALSE(picture->Signature.Assigned());
}

TEST_F(FileAnalysisTest, NothingIsFreedUnderARunAndAFailingErrorHandlerLeavesAllIdle)
{
    Put("Photos/a.jpg", Fixture("baseline420.jpg"));
    Put("Photos/b.jpg", "broken");
    TTWCatalog* db = manager->AddCatalog();
    TTWRootNode* root = AddFolder(db, "C:\\Photos");

    // Freeing what the run walks is refused, and reported like any error of the file.
    onFile = [this](TTWFileNode* file, bool&) {
        if (file->Name == "a.jpg")
            manager->DeleteCatalog(0);
    };
    manager->AnalyzeAll(true, true);
    // Asserted, since the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("a.jpg: Cannot remove a database", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "b.jpg: JPEG 错误 #53");
    EXPECT_EQ(manager->Catalogs.Count(), 1);
    // The refused deletion left doInherit true, so a.jpg was analysed after its error was
    // reported.
    EXPECT_TRUE(FindFile(root->RootFolder, "a.jpg")->Signature.Assigned());

    // An error handler that fails ends the run; every level is idle again.
    onFile = nullptr;
    manager->OnAnalyzeFileError = nullptr;
    // The second file in the chain is b.jpg. It never got a signature, so this run tries it again,
    // fails again and calls this handler.
    root->RootFolder->FirstFile->Next->SetOnAnalyzeFileError(
        [](TTWFileNode*, bool, bool, const std::exception&) { throw std::logic_error("handler broke"); });
    // An error from the file or from its OnAnalyzeFile handler is reported and the run continues;
    // one thrown by the error handler itself comes out of AnalyzeAll. The states must be reset on
    // that way out too, or the tree would still look busy.
    EXPECT_THROW(manager->AnalyzeAll(true, true), std::logic_error);
    EXPECT_EQ(manager->State, stIdle);
    EXPECT_EQ(db->State, stIdle);
    EXPECT_EQ(root->State, stIdle);
}
