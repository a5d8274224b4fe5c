// The whole road as the main window drives it: databases of cataloged folders on drive C:, a
// refresh and an analysis of all databases, duplicate searches with the configuration page's
// options, saving and reopening the catalog list, changes on disk, and marked files to the trash.
// The pictures are photos made at test time with their near-duplicates (re-encoded, resized,
// framed, saved as BMP and GIF), exact copies, unrelated pictures and damaged files.
#include "engine/picture/ImageMask.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"
#include "support/Gfilefun.h"
#include "support/gWorldGlobal.h"

#include "PictureWriter.h"
#include "util/FakeDrive.h"
#include "util/MessageRecorder.h"
#include "util/OrdinaryUser.h"
#include "util/PhotoLibrary.h"
#include "util/ScopedEnv.h"
#include "util/SyntheticCatalog.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using qvtools::Rgb;

namespace {

// Files are named in the tests by their place below C:, with forward slashes.
std::string Rel(const std::string& drivePath)
{
    std::string out = drivePath.rfind("C:\\", 0) == 0 ? drivePath.substr(3) : drivePath;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string Hex(std::uint64_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using qvtest::AllEntries;

TTWFileNode* FileAt(TTWCatalogManager& m, const std::string& rel)
{
    for (TTWFileNode* f : AllEntries(m))
        if (Rel(f->GetFullPath()) == rel)
            return f;
    return nullptr;
}

std::string CountsText(const TTWCounts& c)
{
    return std::to_string(c.Folders) + "/" + std::to_string(c.Files) + "/" + std::to_string(c.Analyzed);
}

// Everything the engine knows, one line per object, doubles bit for bit.
void Dump(TTWFolderNode* folder, std::vector<std::string>& out)
{
    out.push_back("folder " + Rel(folder->GetFullPath()) + (folder->Missing ? " missing " : " ") +
                  CountsText(folder->Counts));
    for (TTWFileNode* f = folder->FirstFile; f; f = f->Next) {
        std::string line = "file " + Rel(f->GetFullPath()) + (f->Missing ? " missing" : "") + " size " +
                           std::to_string(f->Size) + " date " + Hex(std::bit_cast<std::uint64_t>(f->Date)) + " crc " +
                           std::to_string(f->CRC) + " " + std::to_string(f->Width) + "x" + std::to_string(f->Height) +
                           " ratio " + Hex(std::bit_cast<std::uint64_t>(f->Ratio)) + (f->Marked ? " marked" : "") +
                           (f->Compared ? " compared" : "") + " sig ";
        if (const std::uint8_t* s = f->Signature.Get())
            for (std::size_t i = 0; i < qv::SignatureBlock::Size; ++i)
                line += static_cast<char>('0' + s[i]);
        out.push_back(line);
    }
    for (TTWFolderNode* c = folder->FirstChild; c; c = c->Next)
        Dump(c, out);
}

std::vector<std::string> Dump(TTWCatalogManager& m)
{
    std::vector<std::string> out{"manager " + CountsText(m.Counts)};
    for (TTWCatalog* db : m.Catalogs) {
        out.push_back("db " + db->Name + " " + db->FileName + " " + CountsText(db->Counts));
        for (TTWRootNode* r : db->Roots) {
            out.push_back("root " + r->Path + " drive " + r->Drive + " type " + std::to_string(r->DriveType) +
                          " label " + r->VolumeLabel + " kind " + std::to_string(r->FolderType) +
                          (r->IncludeSubfolders ? " subfolders " : " flat ") + CountsText(r->Counts));
            Dump(r->RootFolder, out);
        }
    }
    return out;
}

// The groups of the last search: "head: member= member~ ..." (= an exact match, ~ a near one).
std::vector<std::string> Groups(const TTWCatalogManager& m)
{
    std::vector<std::string> out;
    for (const auto& g : m.DupeGroups) {
        if (g == nullptr)
            continue;
        std::string line = Rel(g->FileNode->GetFullPath()) + ":";
        for (const TTWDupeChild* c : g->Children)
            line += " " + Rel(c->FileNode->GetFullPath()) + (c->ExactMatch ? "=" : "~");
        out.push_back(line);
    }
    return out;
}

// The configuration page as it comes up the first time (the window copies it before every search).
void ApplyConfigurationPage(TTWCatalogManager& m)
{
    m.MaxErrors = 20;
    m.CheckImgRatio = true;
    m.ImgRatioDiff = 0.05;
    m.CheckSet = true;
    m.CompareIsParent = false; // "在比较后的图片上做标记" is checked
    m.MarkIfCRC = true;
    m.ScanForImages = true;
    m.ScanForFiles = true;
    m.BCListOption = bcNormal;
}

} // namespace

class EndToEnd : public ::testing::Test
{
  protected:
    // The photo library, made once: generating and encoding the pictures is the slow part.
    static inline qvtest::TempDir* s_library = nullptr;

    static void SetUpTestSuite()
    {
        s_library = new qvtest::TempDir;
        qvtest::WritePhotoLibrary(s_library->path());
        fs::create_directories(s_library->path() / "App");
        // Readable by the ordinary user that the tests run as.
        fs::permissions(s_library->path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
        for (const auto& e : fs::recursive_directory_iterator(s_library->path()))
            fs::permissions(e.path(), e.is_directory()
                                          ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec
                                          : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                fs::perms::others_read);
    }

    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }

    // Drive C: holds a fresh copy of the library; the program lives in C:\App.
    qvtest::TempDriveC c;
    // A table with further drives, for the tests that need them; C: stays the same folder.
    std::optional<qv::FakeDriveTableScope> m_drives;
    std::string m_homeDir, m_appName;
    // The road runs with an ordinary user's rights where it can, so that a file without read
    // permission cannot be read (the superuser reads everything).
    std::optional<qvtest::OrdinaryUser> m_user;
    bool m_unreadable = false;

    std::unique_ptr<TTWCatalogManager> manager;
    qvtest::MessageRecorder recorder;
    std::vector<std::string> events;   // "state WHO N", "file PATH", "error PATH"
    std::vector<std::string> computed; // files whose analysis had something left to compute
    std::map<std::string, int> errorsPerFile;
    std::vector<std::pair<int, int>> progress;
    std::vector<TTWDupeParent*> found;
    // What the user does while the window's handlers let its messages run.
    std::function<void(TTWFileNode*)> m_whileAnalysing;
    std::function<void(TTWDupeParent*)> m_whileSearching;

    void SetUp() override
    {
        fs::permissions(c.path(), fs::perms::all);
        m_user.emplace();
        m_unreadable = geteuid() != 0;
        fs::copy(s_library->path(), c.path(), fs::copy_options::recursive);
        // A link back up the tree, as some camera tools leave behind; the scan must not follow it.
        fs::create_directory_symlink("..", c.path() / "Inbox/camera/back");
        if (m_unreadable) {
            qvtools::WriteFile((c.path() / "Inbox/camera/locked.jpg").string(),
                               ReadBytes(c.path() / "Photos/Collection/meadow.jpg"));
            fs::permissions(c.path() / "Inbox/camera/locked.jpg", fs::perms::none);
        }
        m_homeDir = gWorldGlobal::HomeDir;
        m_appName = gWorldGlobal::AppName;
        // The home folder is known in lower case only; the disk has "App".
        gWorldGlobal::HomeDir = "c:\\app\\";
        gWorldGlobal::AppName = "quorvane";
        manager = NewManager();
    }

    void TearDown() override
    {
        manager.reset();
        m_user.reset();
        gWorldGlobal::HomeDir = m_homeDir;
        gWorldGlobal::AppName = m_appName;
    }

    std::string Who(const TTWCatalogManager* m, const TObject* sender) const
    {
        if (sender == m)
            return "manager";
        for (int i = 0; i < m->Catalogs.Count(); ++i) {
            const TTWCatalog* db = m->Catalogs.GetItem(i);
            if (sender == db)
                return "db" + std::to_string(i);
            for (int j = 0; j < db->Roots.Count(); ++j)
                if (sender == db->Roots.GetItem(j))
                    return "db" + std::to_string(i) + "/" + std::to_string(j);
        }
        return "?";
    }

    // A manager with the main window's five handlers bound before any database is opened.
    std::unique_ptr<TTWCatalogManager> NewManager()
    {
        auto m = std::make_unique<TTWCatalogManager>();
        const TTWCatalogManager* self = m.get();
        m->OnAnalyzeFile = [this](TTWFileNode* file, bool crc, bool signature, bool& doInherit) {
            EXPECT_TRUE(crc && signature && doInherit);
            const std::string path = Rel(file->GetFullPath());
            events.push_back("file " + path);
            if (file->CRC == 0 || (qv::HasPictureExtension(file->Name) && !file->Signature.Assigned()))
                computed.push_back(path);
            if (m_whileAnalysing)
                m_whileAnalysing(file);
        };
        m->OnAnalyzeFileError = [this](TTWFileNode* file, bool, bool, const std::exception&) {
            const std::string path = Rel(file->GetFullPath());
            events.push_back("error " + path);
            ++errorsPerFile[path];
        };
        m->OnStateChange = [this, self](TObject* sender, TTWState state) {
            events.push_back("state " + Who(self, sender) + " " + std::to_string(static_cast<int>(state)));
        };
        m->OnDupeFound = [this](TTWDupeParent* group) {
            found.push_back(group);
            if (m_whileSearching)
                m_whileSearching(group);
        };
        m->OnDupeProgress = [this](std::int32_t current, std::int32_t max) { progress.emplace_back(current, max); };
        return m;
    }

    static TTWRootNode* AddFolder(TTWCatalog* db, const std::string& path, TTWFolderType type, bool subfolders)
    {
        TTWRootNode* root = db->AddRoot();
        root->FolderType = type;
        root->IncludeSubfolders = subfolders;
        root->SetPath(path);
        return root;
    }

    // Two databases: "我的照片" with a collection (subfolders included) and a standard folder
    // (without its subfolders), "Inbox" with an input folder.
    void CatalogTheFolders()
    {
        TTWCatalog* photos = manager->AddCatalog();
        photos->Name = "我的照片";
        photos->FileName = "C:\\App\\我的照片.qdb";
        AddFolder(photos, "C:\\Photos\\Collection", ftCollection, true);
        AddFolder(photos, "C:\\Photos\\Standard", ftStandard, false);
        TTWCatalog* inbox = manager->AddCatalog();
        inbox->Name = "Inbox";
        inbox->FileName = "C:\\App\\inbox.qdb";
        AddFolder(inbox, "C:\\Inbox", ftInput, true);
    }

    // The window's "analyse all databases": refresh all, recount, take the number of files as the
    // progress maximum, clear the cancel flag, analyse, save the catalog list with every database.
    int AnalyzeAllDatabases()
    {
        events.clear();
        computed.clear();
        errorsPerFile.clear();
        manager->RefreshAll();
        manager->UpdateCounts();
        const int progressMax = manager->Counts.Files;
        manager->Cancelled = false;
        manager->AnalyzeAll(true, true);
        manager->SaveToFile(gWorldGlobal::HomeDir + "default.twc");
        return progressMax;
    }

    struct Search
    {
        std::int32_t groups = 0, dupes = 0, marked = 0;
        std::vector<std::string> listing;
        std::set<std::string> markedFiles;
    };

    // A duplicate search; checks what its events reported against what it left behind.
    Search FindDupes()
    {
        found.clear();
        progress.clear();
        events.clear();
        Search s;
        TDateTime elapsed = -1;
        manager->FindDupes(s.groups, s.dupes, s.marked, elapsed);
        EXPECT_GE(elapsed, 0.0);
        EXPECT_LT(elapsed, 1.0 / 24);
        EXPECT_EQ(events, (std::vector<std::string>{"state manager 6", "state manager 0"}));
        EXPECT_EQ(manager->State, stIdle);
        EXPECT_TRUE(manager->CompareListA.empty() && manager->CompareListB.empty());

        std::vector<TTWDupeParent*> kept;
        for (const auto& g : manager->DupeGroups)
            kept.push_back(g.get());
        EXPECT_EQ(found, kept);
        EXPECT_EQ(s.groups, static_cast<std::int32_t>(manager->DupeGroups.size()));
        std::int32_t members = 0;
        for (const auto& g : manager->DupeGroups)
            members += static_cast<std::int32_t>(g->Children.size());
        EXPECT_EQ(s.dupes, members);
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_EQ(progress[i].second, progress[0].second);
            EXPECT_LE(progress[i].first, progress[i].second);
            if (i > 0) {
                EXPECT_GT(progress[i].first, progress[i - 1].first);
            }
        }
        EXPECT_GE(progress.size(), found.size());

        s.listing = Groups(*manager);
        for (TTWFileNode* f : AllEntries(*manager))
            if (f->Marked)
                s.markedFiles.insert(Rel(f->GetFullPath()));
        return s;
    }

    // Pairs of pictures that come near a match, to explain a listing that differs.
    std::string NearPairs()
    {
        std::string out = "\npictures within twice the distance limit:\n";
        std::vector<TTWFileNode*> pictures;
        for (TTWFileNode* f : AllEntries(*manager))
            if (!f->Missing && f->Signature.Assigned())
                pictures.push_back(f);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (std::size_t j = i + 1; j < pictures.size(); ++j) {
                const int d = TTWCatalogManager::CompareSignatures(pictures[i]->Signature.Get(),
                                                                   pictures[j]->Signature.Get(), 400);
                if (d < 2 * manager->MaxErrors)
                    out += "  " + Rel(pictures[i]->GetFullPath()) + " ~ " + Rel(pictures[j]->GetFullPath()) +
                           " distance " + std::to_string(d) + " ratio difference " +
                           std::to_string(std::fabs(pictures[i]->Ratio - pictures[j]->Ratio)) + "\n";
            }
        return out;
    }

    std::vector<std::string> Damaged() const
    {
        std::vector<std::string> out{"Inbox/camera/truncated.jpg", "Inbox/camera/garbage.jpg",
                                     "Inbox/camera/empty.gif"};
        if (m_unreadable)
            out.push_back("Inbox/camera/locked.jpg");
        return out;
    }
};

// Databases cataloged, refreshed and analysed as the window's command does it.
TEST_F(EndToEnd, AnalysingAllDatabasesReadsEveryFileOnceAndReportsTheDamagedOnes)
{
    CatalogTheFolders();
    const int progressMax = AnalyzeAllDatabases();
    const int extra = m_unreadable ? 1 : 0;

    // Collection: the folder, 2019 and 2020. Standard: the folder and Deep, which is not entered.
    // Inbox: the folder, camera, the folder named x.jpg and the link back up, which is not entered.
    EXPECT_EQ(CountsText(manager->Counts), "9/" + std::to_string(31 + extra) + "/30");
    EXPECT_EQ(CountsText(manager->Catalogs.GetItem(0)->Counts), "5/15/15");
    EXPECT_EQ(CountsText(manager->Catalogs.GetItem(0)->Roots.GetItem(1)->Counts), "2/8/8");
    EXPECT_EQ(CountsText(manager->Catalogs.GetItem(1)->Counts), "4/" + std::to_string(16 + extra) + "/15");
    EXPECT_EQ(FileAt(*manager, "Photos/Standard/Deep/harbour_deep.jpg"), nullptr);
    EXPECT_EQ(progressMax, manager->Counts.Files);

    // Every present file was announced once, in tree order, inside its folder's analysing state.
    std::vector<std::string> analysis{"state manager 3"};
    for (int i = 0; i < manager->Catalogs.Count(); ++i) {
        TTWCatalog* db = manager->Catalogs.GetItem(i);
        analysis.push_back("state db" + std::to_string(i) + " 3");
        for (int j = 0; j < db->Roots.Count(); ++j) {
            const std::string who = "db" + std::to_string(i) + "/" + std::to_string(j);
            analysis.push_back("state " + who + " 3");
            std::vector<TTWFileNode*> files;
            qvtest::CollectEntries(db->Roots.GetItem(j)->RootFolder, files);
            for (TTWFileNode* f : files)
                analysis.push_back("file " + Rel(f->GetFullPath()));
            analysis.push_back("state " + who + " 0");
        }
        analysis.push_back("state db" + std::to_string(i) + " 0");
    }
    analysis.push_back("state manager 0");

    std::vector<std::string> refresh, analysed, saving;
    std::vector<std::string>* phase = &refresh;
    std::string lastFile;
    for (const std::string& e : events) {
        if (e == "state manager 3")
            phase = &analysed;
        if (e == "state manager 2")
            phase = &saving;
        if (e.rfind("error ", 0) == 0) {
            // An error follows the announcement of its own file.
            EXPECT_EQ(e.substr(6), lastFile);
            continue;
        }
        if (e.rfind("file ", 0) == 0)
            lastFile = e.substr(5);
        phase->push_back(e);
    }
    EXPECT_EQ(refresh, (std::vector<std::string>{"state manager 4", "state db0 4", "state db0/0 4", "state db0/0 0",
                                                 "state db0/1 4", "state db0/1 0", "state db0 0", "state db1 4",
                                                 "state db1/0 4", "state db1/0 0", "state db1 0", "state manager 0"}));
    EXPECT_EQ(analysed, analysis);
    EXPECT_EQ(saving, (std::vector<std::string>{"state manager 2", "state db0 2", "state db0 0", "state db1 2",
                                                "state db1 0", "state manager 0"}));

    // Errors for exactly the damaged files: the CRC and the signature of an unreadable file fail
    // apart, the others fail their signature.
    std::map<std::string, int> expectedErrors;
    for (const std::string& d : Damaged())
        expectedErrors[d] = d.ends_with("locked.jpg") ? 2 : 1;
    EXPECT_EQ(errorsPerFile, expectedErrors);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
    EXPECT_EQ(manager->State, stIdle);
    for (TTWCatalog* db : manager->Catalogs) {
        EXPECT_EQ(db->State, stIdle);
        for (TTWRootNode* r : db->Roots)
            EXPECT_EQ(r->State, stIdle);
    }

    // What the analysis stored.
    for (TTWFileNode* f : AllEntries(*manager)) {
        const std::string path = Rel(f->GetFullPath());
        const bool damaged = errorsPerFile.count(path) > 0;
        const bool picture = qv::HasPictureExtension(f->Name);
        EXPECT_EQ(f->Signature.Assigned(), picture && !damaged) << path;
        if (f->Signature.Assigned()) {
            EXPECT_DOUBLE_EQ(f->Ratio, static_cast<double>(f->Width) / f->Height) << path;
        }
        EXPECT_EQ(f->CRC == 0, path.ends_with("empty.gif") || path.ends_with("locked.jpg")) << path;
    }
    const TTWFileNode* harbour = FileAt(*manager, "Photos/Collection/2019/harbour.jpg");
    ASSERT_NE(harbour, nullptr);
    EXPECT_EQ(harbour->Width, 1600);
    EXPECT_EQ(harbour->Height, 1200);
    const TTWFileNode* framed = FileAt(*manager, "Photos/Standard/forest_framed.bmp");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->Width, 1036);
    EXPECT_EQ(framed->Height, 780);
    EXPECT_EQ(FileAt(*manager, "Inbox/portrait.gif")->Width, 600);
    EXPECT_EQ(static_cast<std::uint32_t>(FileAt(*manager, "Inbox/todo.txt")->CRC), FileCRC32("C:\\Inbox\\todo.txt"));
    EXPECT_EQ(computed.size(), static_cast<std::size_t>(progressMax));

    // A second analysis opens only what is still not done: the files whose CRC is 0 and the
    // pictures that did not give a signature.
    AnalyzeAllDatabases();
    std::vector<std::string> again = Damaged();
    std::vector<std::string> sortedComputed = computed;
    std::sort(again.begin(), again.end());
    std::sort(sortedComputed.begin(), sortedComputed.end());
    EXPECT_EQ(sortedComputed, again);
}

// Searches with the configuration page's first values, then with the other options.
TEST_F(EndToEnd, SearchesFindThePlantedDuplicatesAndNothingElse)
{
    CatalogTheFolders();
    AnalyzeAllDatabases();
    ApplyConfigurationPage(*manager);

    // First search: the collection is the base, the new files of the standard folder and the
    // inbox are checked. Groups are headed by base files (the lists are exchanged) and the
    // checked file of each exact match is marked.
    const std::vector<std::string> firstSearch{
        "Photos/Collection/meadow.jpg: Photos/Standard/meadow.bmp~ Inbox/草地 (2).jpg=",
        "Photos/Collection/readme.txt: Inbox/readme copy.txt=",
        "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp~ Inbox/forest copy.jpg=",
        "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ Inbox/harbour.bmp~ "
        "Inbox/harbour.gif~ Inbox/camera/DSC01234.JPG~",
        "Photos/Collection/2020/portrait.jpg: Photos/Standard/portrait_bw.jpg~ Inbox/portrait.gif~",
    };
    const std::set<std::string> checkedCopies{"Inbox/forest copy.jpg", "Inbox/草地 (2).jpg", "Inbox/readme copy.txt"};
    Search s = FindDupes();
    EXPECT_EQ(s.listing, firstSearch) << NearPairs();
    EXPECT_EQ(s.groups, 5);
    EXPECT_EQ(s.dupes, 11);
    EXPECT_EQ(s.marked, 3);
    EXPECT_EQ(s.markedFiles, checkedCopies);
    EXPECT_EQ(progress.size(), 7u); // the seven files of the collection head a group or not
    for (const auto& g : manager->DupeGroups)
        for (const TTWDupeChild* m : g->Children)
            EXPECT_EQ(m->ExactMatch, m->Errors == 0 && m->FileNode->CRC == g->FileNode->CRC);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});

    // Second search: the standard folder's files took part before and are base files now, so
    // only the inbox is checked, against the collection and the standard folder.
    s = FindDupes();
    EXPECT_EQ(s.listing, (std::vector<std::string>{
                             "Photos/Collection/meadow.jpg: Inbox/草地 (2).jpg=",
                             "Photos/Collection/readme.txt: Inbox/readme copy.txt=",
                             "Photos/Collection/2019/forest.jpg: Inbox/forest copy.jpg=",
                             "Photos/Collection/2019/harbour.jpg: Inbox/harbour.bmp~ Inbox/harbour.gif~ "
                             "Inbox/camera/DSC01234.JPG~",
                             "Photos/Collection/2020/portrait.jpg: Inbox/portrait.gif~",
                             "Photos/Standard/forest_framed.bmp: Inbox/forest copy.jpg~",
                             "Photos/Standard/harbour_small.jpg: Inbox/harbour.bmp~ Inbox/harbour.gif~ "
                             "Inbox/camera/DSC01234.JPG~",
                             "Photos/Standard/meadow.bmp: Inbox/草地 (2).jpg~",
                             "Photos/Standard/notes.txt: Inbox/notes.txt=",
                             "Photos/Standard/portrait_bw.jpg: Inbox/portrait.gif~",
                             "Photos/Standard/street.jpg: Inbox/street_resized.jpg~",
                         }))
        << NearPairs();
    EXPECT_EQ(s.marked, 4);
    EXPECT_EQ(s.markedFiles, (std::set<std::string>{"Inbox/forest copy.jpg", "Inbox/草地 (2).jpg", "Inbox/notes.txt",
                                                    "Inbox/readme copy.txt"}));

    // Ignoring old marks routes as the first search did.
    manager->BCListOption = bcIgnoreOld;
    s = FindDupes();
    EXPECT_EQ(s.listing, firstSearch);
    EXPECT_EQ(s.markedFiles, checkedCopies);

    // The series filter keeps the two shots of a burst apart; without it they are a group.
    manager->CheckSet = false;
    s = FindDupes();
    std::vector<std::string> withBurst = firstSearch;
    withBurst.insert(withBurst.begin() + 4, "Photos/Collection/2020/IMG_0001.jpg: Inbox/camera/IMG_0002.jpg~");
    EXPECT_EQ(s.listing, withBurst) << NearPairs();
    manager->CheckSet = true;

    // Comparing all: every file against every other, each cluster once, headed by its first file.
    manager->BCListOption = bcCompareAll;
    const std::vector<std::string> everything{
        "Photos/Collection/meadow.jpg: Photos/Standard/meadow.bmp~ Inbox/草地 (2).jpg=",
        "Photos/Collection/readme.txt: Inbox/readme copy.txt=",
        "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp~ Inbox/forest copy.jpg=",
        "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ Inbox/harbour.bmp~ "
        "Inbox/harbour.gif~ Inbox/camera/DSC01234.JPG~",
        "Photos/Collection/2020/portrait.jpg: Photos/Standard/portrait_bw.jpg~ Inbox/portrait.gif~",
        "Photos/Standard/notes.txt: Inbox/notes.txt=",
        "Photos/Standard/street.jpg: Inbox/street_resized.jpg~",
    };
    s = FindDupes();
    EXPECT_EQ(s.listing, everything) << NearPairs();
    EXPECT_EQ(s.marked, 4);
    EXPECT_EQ(s.markedFiles, (std::set<std::string>{"Inbox/forest copy.jpg", "Inbox/草地 (2).jpg", "Inbox/notes.txt",
                                                    "Inbox/readme copy.txt"}));

    // With the lists' roles kept, the group's own file of an exact match is marked.
    manager->CompareIsParent = true;
    s = FindDupes();
    EXPECT_EQ(s.listing, everything);
    EXPECT_EQ(s.markedFiles, (std::set<std::string>{"Photos/Collection/meadow.jpg", "Photos/Collection/readme.txt",
                                                    "Photos/Collection/2019/forest.jpg", "Photos/Standard/notes.txt"}));

    // Without marking, the search clears the marks of every file it visits.
    manager->MarkIfCRC = false;
    s = FindDupes();
    EXPECT_EQ(s.listing, everything);
    EXPECT_EQ(s.marked, 0);
    EXPECT_EQ(s.markedFiles, std::set<std::string>{});

    // Pictures only: the text files drop out. Files only: the copies of pictures are compared by
    // their CRC alone and the near-duplicates drop out.
    manager->ScanForFiles = false;
    s = FindDupes();
    EXPECT_EQ(s.listing,
              (std::vector<std::string>{everything[0], everything[2], everything[3], everything[4], everything[6]}));
    manager->ScanForFiles = true;
    manager->ScanForImages = false;
    s = FindDupes();
    EXPECT_EQ(s.listing, (std::vector<std::string>{"Photos/Collection/readme.txt: Inbox/readme copy.txt=",
                                                   "Photos/Standard/notes.txt: Inbox/notes.txt="}));
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
}

// The catalog list and the databases saved, the manager gone, everything opened again.
TEST_F(EndToEnd, ReopenedCatalogsKeepEveryResult)
{
    CatalogTheFolders();
    AnalyzeAllDatabases();
    ApplyConfigurationPage(*manager);
    FindDupes();
    // Closing the window writes the catalog list with every database.
    manager->SaveToFile("c:\\app\\default.twc");
    const std::vector<std::string> before = Dump(*manager);
    const Search expected = FindDupes();
    manager.reset();
    EXPECT_TRUE(fs::is_regular_file(c.path() / "App/quorvane.qvs"));
    EXPECT_TRUE(fs::is_regular_file(c.path() / "App/我的照片.qdb"));

    manager = NewManager();
    events.clear();
    manager->LoadFromFile("c:\\app\\default.twc");
    EXPECT_EQ(events, (std::vector<std::string>{"state manager 1", "state db0 1", "state db0 0", "state db1 1",
                                                "state db1 0", "state manager 0"}));
    EXPECT_EQ(Dump(*manager), before);

    // A merge rescan finds every file unchanged and keeps what the analysis stored.
    manager->RefreshAll();
    EXPECT_EQ(Dump(*manager), before);
    AnalyzeAllDatabases();
    std::vector<std::string> again = Damaged();
    std::sort(again.begin(), again.end());
    std::sort(computed.begin(), computed.end());
    EXPECT_EQ(computed, again);

    ApplyConfigurationPage(*manager);
    const Search s = FindDupes();
    EXPECT_EQ(s.listing, expected.listing);
    EXPECT_EQ(s.markedFiles, expected.markedFiles);
    EXPECT_EQ(s.marked, expected.marked);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
}

// A file touched, one deleted, one added and two renamed; only what changed is read again.
TEST_F(EndToEnd, OnlyChangedAndNewFilesAreAnalysedAgain)
{
    CatalogTheFolders();
    AnalyzeAllDatabases();
    const TTWCounts counts = manager->Counts;
    const TTWFileNode* snow = FileAt(*manager, "Photos/Standard/snow.jpg");
    ASSERT_NE(snow, nullptr);
    const std::int32_t snowCrc = snow->CRC;
    const qv::SignatureBlock snowSignature = snow->Signature;

    const fs::path touched = c.path() / "Photos/Standard/snow.jpg";
    fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::hours(1));
    fs::remove(c.path() / "Inbox/harbour.gif");
    qvtools::JpegOptions options;
    options.quality = 80;
    qvtools::WriteFile(
        (c.path() / "Inbox/camera/forest_small.jpg").string(),
        qvtools::EncodeJpeg(qvtools::Resized(qvtools::PhotoLikePicture(1024, 768, 22), 512, 384), options));
    // Renames that change only the letter case keep the entries, which take the new names.
    fs::rename(c.path() / "Inbox/camera", c.path() / "Inbox/Camera");
    fs::rename(c.path() / "Inbox/garden.jpg", c.path() / "Inbox/GARDEN.JPG");

    const int progressMax = AnalyzeAllDatabases();
    std::vector<std::string> expected;
    for (const std::string& damaged : Damaged())
        expected.push_back("Inbox/Camera/" + damaged.substr(std::string("Inbox/camera/").size()));
    expected.push_back("Photos/Standard/snow.jpg");
    expected.push_back("Inbox/Camera/forest_small.jpg");
    std::sort(expected.begin(), expected.end());
    std::sort(computed.begin(), computed.end());
    EXPECT_EQ(computed, expected);
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("file ", 0) == 0; }),
        progressMax);
    EXPECT_EQ(std::count(events.begin(), events.end(), "file Inbox/harbour.gif"), 0);
    EXPECT_EQ(manager->Counts, counts);
    EXPECT_EQ(snow->CRC, snowCrc);
    EXPECT_TRUE(snow->Signature == snowSignature);
    const TTWFileNode* gone = FileAt(*manager, "Inbox/harbour.gif");
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->Missing);
    ASSERT_NE(FileAt(*manager, "Inbox/GARDEN.JPG"), nullptr);
    EXPECT_TRUE(FileAt(*manager, "Inbox/GARDEN.JPG")->Signature.Assigned());
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});

    // The analysis saved the list and the databases: the deleted file is not in them.
    manager = NewManager();
    manager->LoadFromFile("C:\\App\\default.twc");
    EXPECT_EQ(FileAt(*manager, "Inbox/harbour.gif"), nullptr);
    EXPECT_EQ(manager->Counts, counts);
    ApplyConfigurationPage(*manager);
    const Search s = FindDupes();
    ASSERT_GE(s.listing.size(), 4u);
    EXPECT_EQ(s.listing[2], "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp~ Inbox/forest "
                            "copy.jpg= Inbox/Camera/forest_small.jpg~")
        << NearPairs();
    EXPECT_EQ(s.listing[3], "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ "
                            "Inbox/harbour.bmp~ Inbox/Camera/DSC01234.JPG~");
}

// The marked files collected and deleted to the trash in one operation.
TEST_F(EndToEnd, MarkedFilesGoToTheTrash)
{
    const fs::path dataHome = c.path() / "home/.local/share";
    qvtest::ScopedEnv xdg("XDG_DATA_HOME", dataHome.string());
    CatalogTheFolders();
    AnalyzeAllDatabases();
    const TTWCounts counts = manager->Counts;
    ApplyConfigurationPage(*manager);
    FindDupes();
    const auto content = ReadBytes(c.path() / "Inbox/forest copy.jpg");

    m_user.reset(); // the trash is the real user's
    std::vector<std::string> marked;
    EXPECT_EQ(manager->DeleteMarkedFiles(true,
                                         [&](TTWFileNode& file, qv::DeletionOutcome outcome) {
                                             EXPECT_EQ(outcome, qv::DeletionOutcome::Deleted) << file.Name;
                                             marked.push_back(file.GetFullPath());
                                         }),
              0u);
    EXPECT_EQ(marked, (std::vector<std::string>{"C:\\Inbox\\forest copy.jpg", "C:\\Inbox\\readme copy.txt",
                                                "C:\\Inbox\\草地 (2).jpg"}));
    for (const std::string& path : marked)
        EXPECT_TRUE(FileAt(*manager, Rel(path))->Missing) << path;
    for (const char* name : {"forest copy.jpg", "草地 (2).jpg", "readme copy.txt"}) {
        EXPECT_FALSE(fs::exists(c.path() / "Inbox" / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(dataHome / "Trash/files" / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(dataHome / "Trash/info" / (std::string(name) + ".trashinfo"))) << name;
    }
    EXPECT_EQ(ReadBytes(dataHome / "Trash/files/forest copy.jpg"), content);

    int twice = 0;
    manager->DeleteMarkedFiles(true, [&](TTWFileNode&, qv::DeletionOutcome) { ++twice; });
    EXPECT_EQ(twice, 0);

    // The duplicate list is rebuilt from the groups: files flagged missing drop out, and so does
    // a group left without members.
    std::vector<std::string> shown;
    for (const auto& g : manager->DupeGroups) {
        std::string line = Rel(g->FileNode->GetFullPath()) + ":";
        bool any = false;
        for (const TTWDupeChild* m : g->Children)
            if (!m->FileNode->Missing) {
                line += " " + Rel(m->FileNode->GetFullPath());
                any = true;
            }
        if (!g->FileNode->Missing && any)
            shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Photos/Collection/meadow.jpg: Photos/Standard/meadow.bmp",
                         "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp",
                         "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg Inbox/harbour.bmp "
                         "Inbox/harbour.gif Inbox/camera/DSC01234.JPG",
                         "Photos/Collection/2020/portrait.jpg: Photos/Standard/portrait_bw.jpg Inbox/portrait.gif",
                     }));

    // The deleted files stay gone through a refresh and are not written with the databases.
    manager->RefreshAll();
    EXPECT_EQ(manager->Counts.Files, counts.Files - 3);
    manager->SaveToFile("C:\\App\\default.twc");
    manager = NewManager();
    manager->LoadFromFile("C:\\App\\default.twc");
    for (const std::string& path : marked)
        EXPECT_EQ(FileAt(*manager, Rel(path)), nullptr) << path;
    EXPECT_EQ(manager->Counts.Files, counts.Files - 3);
}

// A folder linked into the inbox shows the collection's own files under other paths. They are
// the same files: pairing them would mark one for deletion, and deleting it through the link
// would take the only copy.
TEST_F(EndToEnd, FilesReachedThroughALinkAreNeverTheirOwnDuplicates)
{
    fs::create_directory_symlink("../Photos/Collection/2020", c.path() / "Inbox/latest");
    fs::create_hard_link(c.path() / "Photos/Collection/kitchen.jpg", c.path() / "Inbox/kitchen.jpg");
    CatalogTheFolders();
    AnalyzeAllDatabases();
    ASSERT_NE(FileAt(*manager, "Inbox/latest/portrait.jpg"), nullptr);
    ASSERT_NE(FileAt(*manager, "Inbox/kitchen.jpg"), nullptr);
    ApplyConfigurationPage(*manager);

    const Search s = FindDupes();
    EXPECT_EQ(s.listing, (std::vector<std::string>{
                             "Photos/Collection/meadow.jpg: Photos/Standard/meadow.bmp~ Inbox/草地 (2).jpg=",
                             "Photos/Collection/readme.txt: Inbox/readme copy.txt=",
                             "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp~ Inbox/forest "
                             "copy.jpg=",
                             "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ "
                             "Inbox/harbour.bmp~ Inbox/harbour.gif~ Inbox/camera/DSC01234.JPG~",
                             "Photos/Collection/2020/portrait.jpg: Photos/Standard/portrait_bw.jpg~ "
                             "Inbox/portrait.gif~",
                         }));
    std::vector<TTWFileNode*> files;
    for (TTWCatalog* catalog : manager->Catalogs)
        catalog->CollectMarkedFiles(files);
    std::vector<std::string> marked;
    for (const TTWFileNode* file : files)
        marked.push_back(file->GetFullPath());
    EXPECT_EQ(marked, (std::vector<std::string>{"C:\\Inbox\\forest copy.jpg", "C:\\Inbox\\readme copy.txt",
                                                "C:\\Inbox\\草地 (2).jpg"}));
}

// Cancel pressed during the analysis of all databases: the file being analysed is finished, no
// other is read, and what was computed is saved and kept.
TEST_F(EndToEnd, ACancelledAnalysisKeepsWhatItComputed)
{
    CatalogTheFolders();
    int announced = 0;
    m_whileAnalysing = [&](TTWFileNode*) {
        if (++announced == 10)
            manager->Cancel();
    };
    const int progressMax = AnalyzeAllDatabases();
    m_whileAnalysing = nullptr;
    EXPECT_EQ(announced, 10);
    EXPECT_EQ(manager->Counts.Analyzed, 10);
    EXPECT_EQ(manager->State, stIdle);
    for (TTWCatalog* db : manager->Catalogs) {
        EXPECT_EQ(db->State, stIdle);
        for (TTWRootNode* r : db->Roots)
            EXPECT_EQ(r->State, stIdle);
    }

    // The window saved the catalog list after the cancelled run; opened again, the analysis
    // goes on with the files that were not reached.
    manager = NewManager();
    manager->LoadFromFile("C:\\App\\default.twc");
    EXPECT_EQ(manager->Counts.Analyzed, 10);
    AnalyzeAllDatabases();
    EXPECT_EQ(computed.size(), static_cast<std::size_t>(progressMax - 10));
    EXPECT_EQ(manager->Counts.Files, progressMax);
    EXPECT_EQ(manager->Counts.Analyzed, 30);
}

// The review runs between the search's groups: a file deleted then takes no part in the groups
// that follow, whether it would have been a member or headed a group.
TEST_F(EndToEnd, FilesDeletedDuringTheSearchLeaveTheGroupsThatFollow)
{
    CatalogTheFolders();
    AnalyzeAllDatabases();
    ApplyConfigurationPage(*manager);
    manager->BCListOption = bcCompareAll;
    m_whileSearching = [&](TTWDupeParent*) {
        if (found.size() != 1)
            return;
        // Deleted from the review as the window does it: for good, then flagged missing.
        for (const char* path : {"C:\\Inbox\\harbour.bmp", "C:\\Photos\\Standard\\street.jpg"}) {
            EXPECT_TRUE(ShellDeleteFile(path, nullptr, false, false)) << path;
            FileAt(*manager, Rel(path))->SetMissing(true);
        }
    };
    const Search s = FindDupes();
    EXPECT_EQ(s.listing, (std::vector<std::string>{
                             "Photos/Collection/meadow.jpg: Photos/Standard/meadow.bmp~ Inbox/草地 (2).jpg=",
                             "Photos/Collection/readme.txt: Inbox/readme copy.txt=",
                             "Photos/Collection/2019/forest.jpg: Photos/Standard/forest_framed.bmp~ Inbox/forest "
                             "copy.jpg=",
                             "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ "
                             "Inbox/harbour.gif~ Inbox/camera/DSC01234.JPG~",
                             "Photos/Collection/2020/portrait.jpg: Photos/Standard/portrait_bw.jpg~ "
                             "Inbox/portrait.gif~",
                             "Photos/Standard/notes.txt: Inbox/notes.txt=",
                         }));
    EXPECT_FALSE(fs::exists(c.path() / "Inbox/harbour.bmp"));
}

// The camera's card in a card reader E:, cataloged as an input folder. Runs over all databases
// never touch it; the forced runs read it while it is in, and report it missing once it is out.
TEST_F(EndToEnd, AMemoryCardIsReadOnlyByTheForcedRuns)
{
    fs::create_directories(c.path() / "card/DCIM/100NIKON");
    fs::copy_file(c.path() / "Inbox/camera/DSC01234.JPG", c.path() / "card/DCIM/100NIKON/DSC01234.JPG");
    fs::copy_file(c.path() / "Photos/Standard/street.jpg", c.path() / "card/DCIM/100NIKON/DSC01240.JPG");
    const auto cardReader = [&](bool cardIn) {
        m_drives.reset();
        m_drives.emplace(std::vector<qv::DriveEntry>{
            qvtest::Drive('C', c.str(), qv::DRIVE_FIXED),
            qvtest::Drive('E', (c.path() / "card").string(), qv::DRIVE_REMOVABLE, "NIKON D70", cardIn)});
    };
    cardReader(true);
    CatalogTheFolders();
    TTWCatalog* camera = manager->AddCatalog();
    camera->Name = "Camera";
    camera->FileName = "C:\\App\\camera.qdb";
    TTWRootNode* dcim = AddFolder(camera, "E:\\DCIM", ftInput, true);
    EXPECT_EQ(dcim->DriveType, qv::DRIVE_REMOVABLE);
    EXPECT_EQ(dcim->VolumeLabel, "NIKON D70");

    const int before = qv::DriveAccessCount('E');
    AnalyzeAllDatabases();
    EXPECT_EQ(qv::DriveAccessCount('E'), before);
    EXPECT_EQ(CountsText(camera->Counts), "1/0/0");

    // The window's forced analysis of the selected database, then its save.
    camera->Refresh(true);
    camera->Analyze(true, true, true);
    camera->SaveToFile(camera->FileName);
    manager->UpdateCounts();
    EXPECT_EQ(CountsText(camera->Counts), "2/2/2");

    ApplyConfigurationPage(*manager);
    manager->BCListOption = bcCompareAll;
    const Search s = FindDupes();
    EXPECT_EQ(s.listing[3], "Photos/Collection/2019/harbour.jpg: Photos/Standard/harbour_small.jpg~ "
                            "Inbox/harbour.bmp~ Inbox/harbour.gif~ Inbox/camera/DSC01234.JPG~ "
                            "E:/DCIM/100NIKON/DSC01234.JPG~");
    EXPECT_EQ(s.listing.back(), "Photos/Standard/street.jpg: Inbox/street_resized.jpg~ E:/DCIM/100NIKON/DSC01240.JPG=");

    // The card is taken out: a refresh of all keeps what is known of it, the forced one asks for it.
    cardReader(false);
    manager->RefreshAll();
    EXPECT_EQ(CountsText(camera->Counts), "2/2/2");
    try {
        camera->Refresh(true);
        ADD_FAILURE() << "refreshed without the card";
    } catch (const ETWDBException& e) {
        EXPECT_STREQ(e.what(), "Please insert disk containing \r\nE:\\DCIM\r\nto your E: drive and try again.");
    }
    EXPECT_EQ(camera->State, stIdle);
    EXPECT_EQ(dcim->State, stIdle);
    EXPECT_EQ(CountsText(dcim->UpdateCounts()), "2/2/2");

    // Saved and opened again while the card is out, the card's files are still there.
    manager->SaveToFile("C:\\App\\default.twc");
    manager = NewManager();
    manager->LoadFromFile("C:\\App\\default.twc");
    ASSERT_EQ(manager->Catalogs.Count(), 3);
    EXPECT_EQ(CountsText(manager->Catalogs.GetItem(2)->Counts), "2/2/2");
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{});
}
