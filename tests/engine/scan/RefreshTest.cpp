/*
 * Runs refreshes of the manager, its catalogs and their root folders on temporary directories that
 * stand for drives C: and E:. A handler on the manager also hears the levels below it and logs
 * each change as name and state number, so a test can compare the exact order in which levels
 * start and finish. Other tests put their own handler on a root to act or throw in the middle of a
 * run. The rest cover what SetPath records and what a refused refresh must leave untouched.
 */
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"
#include "platform/MessageBox.h"

#include "util/FakeDrive.h"
#include "util/MessageRecorder.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qvtest::Drive;

} // namespace

// C: is a fixed disk and E: a removable one, both temporary folders.
class RefreshTest : public ::testing::Test
{
  protected:
    // Members are destroyed from the bottom up: the manager with its tree goes before the drive
    // table, and the table before the directories it maps to.
    qvtest::TempDir disks;
    std::unique_ptr<qv::FakeDriveTableScope> table;
    TTWCatalogManager manager;
    std::vector<std::string> events;
    // Looked up by the sender's address. A node without an entry would log an empty name, such as
    // " 4", and so fail the comparison.
    std::map<const TObject*, std::string> names;

    void SetUp() override
    {
        disks.mkdir("c");
        disks.mkdir("e");
        table = std::make_unique<qv::FakeDriveTableScope>(
            std::vector<qv::DriveEntry>{Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA"),
                                        Drive('E', (disks.path() / "e").string(), qv::DRIVE_REMOVABLE, "STICK")});
        names[&manager] = "manager";
        // In the logged text 4 marks the start of a refresh and 0 the return to idle.
        manager.OnStateChange = [this](TObject* sender, TTWState state) {
            events.push_back(names[sender] + " " + std::to_string(static_cast<int>(state)));
        };
    }

    TTWCatalog* AddCatalog(const std::string& name)
    {
        TTWCatalog* catalog = manager.AddCatalog();
        catalog->Name = name;
        names[catalog] = name;
        return catalog;
    }

    // SetPath reads type and label from the drive, so the table must be installed first. Building
    // the tree logs no event, which is why tests can compare the log without clearing it.
    TTWRootNode* AddRoot(TTWCatalog* catalog, const std::string& name, const std::string& path, bool subfolders = true)
    {
        TTWRootNode* root = catalog->AddRoot();
        root->IncludeSubfolders = subfolders;
        root->SetPath(path);
        names[root] = name;
        return root;
    }
};

TEST_F(RefreshTest, DatabaseRefreshReportsEachLevelAndRecounts)
{
    disks.write("c/One/a.jpg", "a");
    disks.write("c/One/sub/b.jpg", "b");
    disks.write("c/Two/c.jpg", "c");
    disks.write("c/Two/sub/d.jpg", "d");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* one = AddRoot(db, "one", "C:\\One");
    TTWRootNode* two = AddRoot(db, "two", "C:\\Two", false);

    db->Refresh(true);

    // The manager is missing from the log because the run starts at the catalog. The catalog turns
    // idle only after its last root has.
    EXPECT_EQ(events, (std::vector<std::string>{"db 4", "one 4", "one 0", "two 4", "two 0", "db 0"}));
    EXPECT_EQ(manager.State, stIdle);
    EXPECT_EQ(db->Counts.Files, 3); // two's subfolder is not descended into
    // One, One\sub, Two and Two\sub: root folders count too, and a subfolder that is not descended
    // into still gets its own entry.
    EXPECT_EQ(db->Counts.Folders, 4);
    EXPECT_EQ(one->Counts.Files, 2);
    EXPECT_EQ(two->RootFolder->FirstChild->FirstFile, nullptr);
}

TEST_F(RefreshTest, ForcedDatabaseRefreshStopsAtAnAbsentSecondFolder)
{
    disks.write("c/One/a.jpg", "a");
    disks.write("c/Three/c.jpg", "c");
    TTWCatalog* db = AddCatalog("db");
    AddRoot(db, "one", "C:\\One");
    AddRoot(db, "two", "E:\\Two"); // the stick holds no folder Two
    TTWRootNode* three = AddRoot(db, "three", "C:\\Three");
    // A marker value. The tree holds one file once the first root is done, so 99 survives only if
    // no recount takes place.
    db->Counts.Files = 99;

    try {
        db->Refresh(true);
        FAIL() << "no location error";
    } catch (const ETWDBException& e) {
        EXPECT_STREQ(e.what(), "Please insert disk containing \r\nE:\\Two\r\nto your E: drive and try again.");
    }

    // The root that fails and its catalog both report idle while the error passes through, and
    // "three" never starts.
    EXPECT_EQ(events, (std::vector<std::string>{"db 4", "one 4", "one 0", "two 4", "two 0", "db 0"}));
    EXPECT_EQ(db->State, stIdle);
    EXPECT_EQ(three->RootFolder->FirstFile, nullptr); // not refreshed
    EXPECT_EQ(db->Counts.Files, 99);                  // not recounted
}

TEST_F(RefreshTest, RefreshAllSkipsAbsentFoldersSilentlyAndRecounts)
{
    disks.write("c/One/a.jpg", "a");
    // The stick is in place and holds the folder, but a run that is not forced leaves removable
    // drives alone, so this file must not turn up.
    disks.write("e/Two/b.jpg", "b");
    TTWCatalog* first = AddCatalog("first");
    TTWCatalog* second = AddCatalog("second");
    AddRoot(first, "one", "C:\\One");
    AddRoot(first, "gone", "C:\\Gone");
    TTWRootNode* two = AddRoot(second, "two", "E:\\Two");
    TTWRootNode* relabelled = AddRoot(second, "relabelled", "C:\\One");
    // SetPath has just recorded DATA. Overwriting it makes the remembered label differ from the
    // disk's, although C:\One exists and is scanned for the first root.
    relabelled->VolumeLabel = "OLD DISK";

    manager.RefreshAll();

    // A skipped root still reports 4 and then 0, so the log alone does not tell it from a scanned
    // one; the file checks below do.
    EXPECT_EQ(events, (std::vector<std::string>{"manager 4", "first 4", "one 4", "one 0", "gone 4", "gone 0", "first 0",
                                                "second 4", "two 4", "two 0", "relabelled 4", "relabelled 0",
                                                "second 0", "manager 0"}));
    // Only a.jpg, found through "one". Scanning "relabelled" as well would give 2, and "two" would
    // add b.jpg.
    EXPECT_EQ(manager.Counts.Files, 1);
    EXPECT_EQ(two->RootFolder->FirstFile, nullptr);
    EXPECT_EQ(relabelled->RootFolder->FirstFile, nullptr);
    // A forced refresh of the relabelled folder names it.
    try {
        relabelled->Refresh(true);
        FAIL() << "no location error";
    } catch (const ETWDBException& e) {
        EXPECT_STREQ(e.what(), "Unable to locate \r\nC:\\One");
    }
}

TEST_F(RefreshTest, EveryLevelIsIdleAgainWhenAnErrorPasses)
{
    disks.write("c/One/a.jpg", "a");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* one = AddRoot(db, "one", "C:\\One");
    // A handler that fails when the folder starts refreshing; the run must not stay busy.
    manager.OnStateChange = nullptr;
    // Throws on the busy state only, so the idle report sent while the exception passes can go
    // through.
    one->SetOnStateChange([&](TObject*, TTWState state) {
        if (state == stRefreshing)
            throw std::runtime_error("handler failed");
    });
    // The exception has to cross root, catalog and manager, and each of them must reset its own
    // state on the way.
    EXPECT_THROW(manager.RefreshAll(), std::runtime_error);
    EXPECT_EQ(manager.State, stIdle);
    EXPECT_EQ(db->State, stIdle);
    EXPECT_EQ(one->State, stIdle);
    // And the run is over: the folder can be removed again.
    EXPECT_NO_THROW(db->DeleteRoot(0));
}

TEST_F(RefreshTest, NothingCanBeFreedWhileARefreshRuns)
{
    disks.write("c/One/a.jpg", "a");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* one = AddRoot(db, "one", "C:\\One");
    std::vector<std::string> refused;
    manager.OnStateChange = nullptr;
    // The handler is called from inside the refresh, which makes it the place to attempt changes
    // to the tree being walked. Were DeleteRoot to succeed here, the root would be freed while its
    // own Refresh is still running.
    one->SetOnStateChange([&](TObject*, TTWState state) {
        if (state != stRefreshing)
            return;
        // Separate try blocks, so that the first refusal does not keep the second call from being
        // made.
        try {
            db->DeleteRoot(0);
        } catch (const ETWException& e) {
            refused.push_back(e.what());
        }
        try {
            // A path change empties the tree, which must not happen under a running scan either.
            one->SetPath("C:\\Other");
        } catch (const ETWException& e) {
            refused.push_back(e.what());
        }
    });
    db->Refresh(true);
    // One refusal from each call: the handler ignores the idle report, so it acts once in this
    // run.
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_EQ(db->Roots.Count(), 1);
    EXPECT_EQ(one->Path, "C:\\One");
    // The refusals were caught in the handler, so the scan went on and found a.jpg.
    EXPECT_NE(one->RootFolder->FirstFile, nullptr);
}

TEST_F(RefreshTest, FolderWithoutRootFolderEntryDoesNothing)
{
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* one = AddRoot(db, "one", "C:\\One");
    // Deleting the folder node also clears the root's pointer to it. The assertion stops the test
    // if the pointer were left dangling, before the calls below could use it.
    delete one->RootFolder;
    ASSERT_EQ(one->RootFolder, nullptr);
    one->Refresh(true);
    one->SetPath("C:\\Two");
    EXPECT_EQ(one->Path, "C:\\One");
    // Even a forced refresh returns before it reports a state, and SetPath leaves the old path in
    // place.
    EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(RefreshTest, SetPathRecordsDriveTypeAndLabelAndEmptiesTheTree)
{
    // Collects the message boxes, so the test can check both that a notice appears and that none
    // does.
    qvtest::MessageRecorder recorder;
    disks.write("c/Photos/a.jpg", "a");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* root = AddRoot(db, "root", "C:\\Photos");
    EXPECT_EQ(root->Drive, "C:");
    EXPECT_EQ(root->DriveType, 3);
    EXPECT_EQ(root->VolumeLabel, "DATA");
    EXPECT_EQ(root->RootFolder->Name, "C:\\Photos");
    root->Refresh(true);
    ASSERT_NE(root->RootFolder->FirstFile, nullptr);

    // The identical path does nothing, and reads no drive.
    qv::InstallFakeDriveTable({Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, ""),
                               Drive('E', (disks.path() / "e").string(), qv::DRIVE_REMOVABLE, "STICK", false),
                               Drive('G', (disks.path() / "e").string(), qv::DRIVE_CDROM, "", false)});
    root->SetPath("C:\\Photos");
    // The comparison of paths is exact, and the count started at 0 with the install above: not one
    // read took place.
    EXPECT_EQ(qv::DriveAccessCount('C'), 0);
    EXPECT_EQ(root->VolumeLabel, "DATA");
    EXPECT_NE(root->RootFolder->FirstFile, nullptr);

    // The same path in other case reads the drive again (unlabelled now) and empties the tree.
    root->SetPath("c:\\photos");
    EXPECT_EQ(root->Path, "c:\\photos");
    EXPECT_EQ(root->Drive, "c:");
    // An empty label is recorded as the tag of the drive type. The forced refresh below accepts
    // it, since an unlabelled fixed disk is matched under that same tag.
    EXPECT_EQ(root->VolumeLabel, "*FIXED*");
    EXPECT_EQ(root->RootFolder->Name, "c:\\photos");
    EXPECT_EQ(root->RootFolder->FirstFile, nullptr);
    // A missing label is no failure: the volume could be read, so there is no notice.
    EXPECT_TRUE(recorder.boxes.empty());
    // The tree comes back with the next refresh, found without regard to case.
    root->Refresh(true);
    ASSERT_NE(root->RootFolder->FirstFile, nullptr);
    EXPECT_EQ(root->RootFolder->FirstFile->GetFullPath(), "c:\\photos\\a.jpg");

    // Drives without a medium: the notice, and the drive type's tag as label.
    struct Case
    {
        const char* path;
        int type;
        const char* label;
    };
    // Q: is not in the table at all and gets type 1, while E: and G: keep their real types
    // although no medium is in them.
    for (const Case& c :
         {Case{"E:\\Photos", 2, "*REMOVABLE*"}, Case{"G:\\", 5, "*CDROM*"}, Case{"Q:\\Nowhere", 1, "*NO_ROOT_DIR*"}}) {
        // Emptied for each path, so that exactly one notice belongs to each SetPath.
        recorder.boxes.clear();
        root->SetPath(c.path);
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.path;
        EXPECT_EQ(recorder.boxes[0].text, "Error!  Unable to get drive volume information.");
        EXPECT_EQ(recorder.boxes[0].type, qv::MsgDlgType::Custom);
        EXPECT_EQ(recorder.boxes[0].buttons, static_cast<unsigned>(qv::mbOK));
        // The path is taken over in spite of the notice; only the label falls back to the tag.
        EXPECT_EQ(root->Path, c.path);
        EXPECT_EQ(root->DriveType, c.type) << c.path;
        EXPECT_EQ(root->VolumeLabel, c.label) << c.path;
        EXPECT_EQ(root->RootFolder->Name, c.path);
    }
}

TEST_F(RefreshTest, UncPathIsARemoteFolderCheckedOnlyForItsDirectory)
{
    // The share maps to the same directory as C:, so the file written under c/ is what the UNC
    // path finds.
    qv::DriveEntry nas = Drive('N', (disks.path() / "c").string(), qv::DRIVE_REMOTE, "NAS");
    nas.uncShare = "\\\\nas\\share";
    qv::InstallFakeDriveTable({Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA"), nas});
    disks.write("c/Photos/a.jpg", "a");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* root = AddRoot(db, "root", "\\\\nas\\share\\Photos");
    // For a UNC path the server and share take the place of the drive letter.
    EXPECT_EQ(root->Drive, "\\\\nas\\share");
    EXPECT_EQ(root->DriveType, 4);
    root->Refresh(true);
    ASSERT_NE(root->RootFolder->FirstFile, nullptr);
    EXPECT_EQ(root->RootFolder->FirstFile->GetFullPath(), "\\\\nas\\share\\Photos\\a.jpg");
}

// Another stick with the same label in the same drive is not the folder's medium. Rescanning it
// would flag every entry missing, and missing entries are not saved: the catalog would be lost.
TEST_F(RefreshTest, AnotherMediumWithTheSameLabelLeavesTheTreeAlone)
{
    disks.write("e/Holiday/a.jpg", "a");
    disks.write("e/Holiday/b.jpg", "b");
    TTWCatalog* db = AddCatalog("db");
    TTWRootNode* root = AddRoot(db, "root", "E:\\Holiday");
    root->Refresh(true);
    ASSERT_NE(root->RootFolder->FirstFile, nullptr);
    // A value set by hand: it would be gone if the refresh replaced the file's node.
    root->RootFolder->FirstFile->CRC = 1234;

    qvtest::TempDir otherStick;
    otherStick.write("Work/c.jpg", "c");
    // Letter, type and label all stay the same. Only the lack of a Holiday folder tells this stick
    // from the right one.
    qv::InstallFakeDriveTable({Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA"),
                               Drive('E', otherStick.str(), qv::DRIVE_REMOVABLE, "STICK")});
    try {
        root->Refresh(true);
        FAIL() << "no location error";
    } catch (const ETWDBException& e) {
        EXPECT_STREQ(e.what(), "Please insert disk containing \r\nE:\\Holiday\r\nto your E: drive and try again.");
    }
    EXPECT_FALSE(root->RootFolder->Missing);
    // The error has to come before the scan marks anything, so neither the folder nor a file may
    // carry the flag.
    for (const TTWFileNode* f = root->RootFolder->FirstFile; f; f = f->Next)
        EXPECT_FALSE(f->Missing) << f->Name;
    EXPECT_EQ(root->RootFolder->FirstFile->CRC, 1234);
    EXPECT_EQ(db->CountItems().Files, 2);
}
