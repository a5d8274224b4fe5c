/*
 * Checks when a root folder counts as present, on a fake drive table whose letters map to
 * temporary directories. Root records run through CheckRootPresence unforced and forced, and
 * Outcome folds the answer or the location error into one string to compare. The other tests read
 * the access count kept for each drive letter, to show which drives a refresh or a label check
 * reaches. Installing the table sets these counts to 0, so it has to come directly before the step
 * being measured.
 */
#include "engine/scan/PresenceCheck.h"
#include "engine/scan/TTWDriveList.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"

#include "util/FakeDrive.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qvtest::Drive;

// Neither marker equals a message expected below, so one string comparison tells all three results
// apart.
const std::string kGone = "*skip*";
const std::string kProcess = "*process*";

// What the check decides: kProcess, kGone for a silent skip, or the location error's message.
std::string Outcome(const TTWRootNode& root, bool forced)
{
    try {
        return qv::CheckRootPresence(root, forced) ? kProcess : kGone;
    } catch (const ETWDBException& e) {
        // Only the location error becomes text; an exception of another type leaves this function
        // and fails the test.
        return e.what();
    }
}

} // namespace

// A drive of every type, each holding a folder "Photos"; F: is a card reader without a card.
class PresenceCheckTest : public ::testing::Test
{
  protected:
    // Declared before the table and so destroyed after it: the directories outlast the fake drives
    // that map to them.
    qvtest::TempDir disks;
    std::unique_ptr<qv::FakeDriveTableScope> table;
    // Kept so that a test can install the same drives again, or a changed copy of them.
    std::vector<qv::DriveEntry> drives;

    void SetUp() override
    {
        // The card reader's directory gets a Photos folder too, so the F: case fails for want of a
        // medium and not of a folder.
        for (const char* d : {"a", "c", "e", "f", "g", "h", "i"})
            disks.mkdir(std::string(d) + "/Photos");
        // One entry answers to two names: I:\Photos and \\nas\photos\Photos both lead to the
        // directory i/Photos.
        qv::DriveEntry nas = Drive('I', (disks.path() / "i").string(), qv::DRIVE_REMOTE, "share");
        nas.uncShare = "\\\\nas\\photos";
        // The order matters: DriveListReadsOnlyTheDriveItIsAskedAbout changes the label of E:
        // through index 2.
        drives = {
            Drive('A', (disks.path() / "a").string(), qv::DRIVE_REMOVABLE, "FLOPPY"),
            Drive('C', (disks.path() / "c").string(), qv::DRIVE_FIXED, "DATA"),
            Drive('E', (disks.path() / "e").string(), qv::DRIVE_REMOVABLE, "STICK"),
            Drive('F', (disks.path() / "f").string(), qv::DRIVE_REMOVABLE, "CARD", false),
            Drive('G', (disks.path() / "g").string(), qv::DRIVE_CDROM, "DISC"),
            Drive('H', (disks.path() / "h").string(), qv::DRIVE_RAMDISK, "RAM"),
            nas,
        };
        table = std::make_unique<qv::FakeDriveTableScope>(drives);
    }
};

TEST_F(PresenceCheckTest, EveryDriveTypeForcedAndNot)
{
    struct Case
    {
        // The type remembered in the root, which may disagree with the drive table. With {1, "C:",
        // "DATA"} the drive, label and folder all exist, yet the forced check reports the drive as
        // not located, because the remembered type picks the rule.
        int type;
        const char* drive;
        const char* label;
        const char* path;
        std::string notForced;
        std::string forced;
    };
    const std::string insertE = "Please insert disk containing \r\nE:\\Photos\r\nto your E: drive and try again.";
    const std::vector<Case> cases = {
        {3, "C:", "DATA", "C:\\Photos", kProcess, kProcess},
        {3, "C:", "data", "C:\\Photos", kProcess, kProcess},   // labels compare with a-z folded
        {3, "C:", "DATA", "C:\\Vanished", kProcess, kProcess}, // the rescan flags it missing
        {3, "C:", "OTHER", "C:\\Photos", kGone, "Unable to locate \r\nC:\\Photos"},
        {3, "Q:", "DATA", "Q:\\Photos", kGone, "Unable to locate \r\nQ:\\Photos"},
        {2, "E:", "STICK", "E:\\Photos", kGone, kProcess},
        {2, "E:", "OTHER", "E:\\Photos", kGone, insertE},
        {2, "E:", "STICK", "E:\\Vanished", kGone,
         "Please insert disk containing \r\nE:\\Vanished\r\nto your E: drive and try again."},
        {2, "F:", "CARD", "F:\\Photos", kGone,
         "Please insert disk containing \r\nF:\\Photos\r\nto your F: drive and try again."},
        // A: and B: never enter the drive list, so their folders are never present.
        {2, "A:", "FLOPPY", "A:\\Photos", kGone,
         "Please insert disk containing \r\nA:\\Photos\r\nto your A: drive and try again."},
        {5, "G:", "DISC", "G:\\Photos", kGone, kProcess},
        {5, "G:", "OTHER", "G:\\Photos", kGone, "Unable to locate \r\nG:\\Photos"},
        {5, "G:", "DISC", "G:\\Vanished", kGone, "Unable to locate \r\nG:\\Vanished"},
        {6, "H:", "RAM", "H:\\Photos", kGone, kProcess},
        {6, "H:", "RAM", "H:\\Vanished", kGone, "Unable to locate \r\nH:\\Vanished"},
        {4, "I:", "share", "I:\\Photos", kGone, kProcess},
        {4, "I:", "relabelled", "I:\\Photos", kGone, kProcess}, // only the directory counts
        {4, "I:", "share", "I:\\Vanished", kGone, "Unable to locate remote folder \r\nI:\\Vanished"},
        {4, "\\\\nas\\photos", "*REMOTE*", "\\\\nas\\photos\\Photos", kGone, kProcess},
        {4, "\\\\nas\\other", "*REMOTE*", "\\\\nas\\other\\Photos", kGone,
         "Unable to locate remote folder \r\n\\\\nas\\other\\Photos"},
        {0, "Q:", "", "Q:\\Photos", kGone, "Unable to locate drive  -  Q:"},
        {1, "C:", "DATA", "C:\\Photos", kGone, "Unable to locate drive  -  C:"},
        {7, "C:", "DATA", "C:\\Photos", kGone, kGone},
        {255, "C:", "DATA", "C:\\Photos", kGone, kGone},
        {-1, "C:", "DATA", "C:\\Photos", kGone, kGone},
    };
    for (const Case& c : cases) {
        // The fields are assigned directly, since SetPath would take type and label from the drive
        // itself and the contradictory cases could not be built.
        TTWRootNode root(nullptr);
        root.DriveType = c.type;
        root.Drive = c.drive;
        root.VolumeLabel = c.label;
        root.Path = c.path;
        EXPECT_EQ(Outcome(root, false), c.notForced) << c.type << " " << c.path << " " << c.label;
        EXPECT_EQ(Outcome(root, true), c.forced) << c.type << " " << c.path << " " << c.label;
        // What a deletion asks at each file: the medium as the forced check finds it, whenever
        // the folder's drive type remembers one.
        const bool remembersMedium = c.type >= qv::DRIVE_REMOVABLE && c.type <= qv::DRIVE_RAMDISK;
        // Types 2 to 6 follow the forced check: E: labelled OTHER gives false, while C:\Vanished
        // gives true, as a fixed disk with the right label is processed. Types outside that range
        // give true even where the forced check throws (0 and 1) or skips (7).
        EXPECT_EQ(qv::HoldsCatalogedMedium(root), !remembersMedium || c.forced == kProcess)
            << c.type << " " << c.path << " " << c.label;
    }
}

TEST_F(PresenceCheckTest, RunThatIsNotForcedNeverTouchesRemovableOpticalRamOrNetworkDrives)
{
    // With a file on each drive that has a medium, a wrongly scanned root would also show up
    // through its FirstFile.
    disks.write("c/Photos/a.jpg", "a");
    for (const char* d : {"a", "e", "g", "h", "i"})
        disks.write(std::string(d) + "/Photos/x.jpg", "x");
    TTWCatalogManager manager;
    TTWCatalog* catalog = manager.AddCatalog();
    // C: has to stay first: the loops below start at index 1 to cover the roots that an unforced
    // run leaves out.
    for (const char* path : {"C:\\Photos", "A:\\Photos", "E:\\Photos", "F:\\Photos", "G:\\Photos", "H:\\Photos",
                             "I:\\Photos", "\\\\nas\\photos\\Photos"}) {
        TTWRootNode* root = catalog->AddRoot();
        root->IncludeSubfolders = true;
        root->SetPath(path);
    }
    // The right label was recorded, so E: is not skipped below because of a label mismatch.
    ASSERT_EQ(catalog->Roots.Get(2)->VolumeLabel, "STICK");

    // Installing the table again sets the access counts back to 0.
    qv::InstallFakeDriveTable(drives);
    manager.RefreshAll();

    EXPECT_GT(qv::DriveAccessCount('C'), 0);
    for (const char letter : {'A', 'E', 'F', 'G', 'H', 'I'})
        EXPECT_EQ(qv::DriveAccessCount(letter), 0) << letter << ":";
    EXPECT_NE(catalog->Roots.Get(0)->RootFolder->FirstFile, nullptr);
    for (int i = 1; i < catalog->Roots.Count(); ++i)
        EXPECT_EQ(catalog->Roots.Get(i)->RootFolder->FirstFile, nullptr) << catalog->Roots.Get(i)->Path;
    EXPECT_EQ(manager.Counts.Files, 1);

    // The counts do see a forced run reach those drives (A: is never read: no floppies).
    for (int i = 1; i < catalog->Roots.Count(); ++i) {
        // Each root has its own try, because the errors from A: and F: would otherwise end the
        // loop before the later drives. Only the counts matter here.
        try {
            catalog->Roots.Get(i)->Refresh(true);
        } catch (const ETWDBException&) {
        }
    }
    // F: is counted although it holds no card: the attempt to read is enough.
    for (const char letter : {'E', 'F', 'G', 'H', 'I'})
        EXPECT_GT(qv::DriveAccessCount(letter), 0) << letter << ":";
}

TEST_F(PresenceCheckTest, DriveListReadsOnlyTheDriveItIsAskedAbout)
{
    qv::InstallFakeDriveTable(drives);
    EXPECT_TRUE(DriveList->HasVolume("C:\\Photos", "DATA"));
    EXPECT_EQ(qv::DriveAccessCount('C'), 1);
    for (const char letter : {'A', 'E', 'F', 'G', 'H', 'I'})
        EXPECT_EQ(qv::DriveAccessCount(letter), 0) << letter << ":";
    // It still sees a medium exchanged since the last check.
    EXPECT_TRUE(DriveList->HasVolume("E:\\Photos", "STICK"));
    std::vector<qv::DriveEntry> exchanged = drives;
    exchanged[2].label = "OTHER";
    // No refresh of DriveList follows the exchange, so a label remembered from the earlier check
    // would make the next line fail.
    qv::InstallFakeDriveTable(exchanged);
    EXPECT_FALSE(DriveList->HasVolume("E:\\Photos", "STICK"));
    EXPECT_TRUE(DriveList->HasVolume("e:\\Photos", "other"));
    // Counted since the second install, after which only E: was asked about.
    EXPECT_EQ(qv::DriveAccessCount('C'), 0);
}
