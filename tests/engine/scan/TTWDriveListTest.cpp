/*
 * Covers the tags for drive types, which drives are listed and under what name, and how HasVolume
 * matches a path and label against the drives of the moment. Most tests use a fake table whose
 * entries map to one temporary directory, as only type, label and medium make a difference. The
 * last test mounts a labelled image and goes through the system's own volumes. Drive table,
 * letters file and IncludeFloppies are global, so each test has to put back what it changes.
 */
#include "engine/scan/TTWDriveList.h"

#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "support/Gfilefun.h"

#include "util/FakeDrive.h"
#include "util/LoopMount.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

using qvtest::Drive;

std::vector<std::string> Listed(const TTWDriveList& list)
{
    std::vector<std::string> out;
    for (const auto& item : list.Items)
        out.push_back(item->Drive + "=" + item->VolumeName + "/" + std::to_string(item->DriveType));
    return out;
}

} // namespace

TEST(DriveList, TypeTags)
{
    // The position in the array is the type number. Numbers outside 0 to 6 give an empty string
    // and not *UNKNOWN*.
    const char* tags[] = {"*UNKNOWN*", "*NO_ROOT_DIR*", "*REMOVABLE*", "*FIXED*", "*REMOTE*", "*CDROM*", "*RAMDISK*"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(DriveTypeName(i), tags[i]);
    EXPECT_EQ(DriveTypeName(7), "");
    EXPECT_EQ(DriveTypeName(-1), "");
}

TEST(DriveList, ListsDrivesWithReadableVolumes)
{
    qvtest::TempDir d;
    const std::string r = d.str();
    FakeDriveTableScope fake({
        Drive('A', r, DRIVE_REMOVABLE, "FLOPPY"),
        Drive('C', r, DRIVE_FIXED, ""), // unlabelled: listed under its tag
        Drive('D', r, DRIVE_REMOVABLE, "Urlaub 2019"),
        Drive('E', r, DRIVE_CDROM, "DISC", false),            // no medium: not listed
        Drive('F', r, DRIVE_CDROM, "PHOTOS_DVD_2019_SUMMER"), // longer than 13: kept whole
        Drive('G', r, DRIVE_REMOTE, "share"),
        Drive('H', r, DRIVE_RAMDISK, ""),
        Drive('I', r, DRIVE_UNKNOWN, "X"), // type 0 and 1 never listed
        Drive('J', r, DRIVE_NO_ROOT_DIR, "X"),
        Drive('K', r, DRIVE_REMOVABLE, "", false),
    });
    // All ten letters are reported, including those the list leaves out.
    EXPECT_EQ(GetDriveLetters(), "ACDEFGHIJK");

    TTWDriveList list;
    list.Refresh();
    // Five of ten remain: A: is a floppy, E: and K: have no medium, I: and J: are of types 0 and
    // 1. Unlabelled C: and H: appear under their tags.
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"C:=*FIXED*/3", "D:=Urlaub 2019/2", "F:=PHOTOS_DVD_2019_SUMMER/5",
                                                      "G:=share/4", "H:=*RAMDISK*/6"}));
    IncludeFloppies = true;
    list.Refresh();
    // EXPECT lets the test go on after a mismatch, so the reset of the global flag on the next
    // line is still reached.
    EXPECT_EQ(list.Items.front()->Drive, "A:");
    IncludeFloppies = false;
    list.Clear();
    EXPECT_TRUE(list.Items.empty());
}

TEST(DriveList, HasVolumeMatchesDriveAndLabel)
{
    qvtest::TempDir d;
    const std::string r = d.str();
    DriveEntry net = Drive('G', r, DRIVE_REMOTE, "share");
    // The same drive has a letter and a share name, yet only the path through G: matches its
    // label.
    net.uncShare = "\\\\nas\\photos";
    FakeDriveTableScope fake({Drive('A', r, DRIVE_REMOVABLE, "FLOPPY"), Drive('C', r, DRIVE_FIXED, ""),
                              Drive('D', r, DRIVE_REMOVABLE, "Urlaub"), Drive('E', r, DRIVE_CDROM, "DISC", false),
                              Drive('F', r, DRIVE_CDROM, "PHOTOS_DVD_2019_SUMMER"), net,
                              Drive('H', r, DRIVE_RAMDISK, "Größe")});
    // Labels are compared with the name the drive is listed under. Unlabelled C: therefore matches
    // *FIXED* but not an empty label, and labelled D: does not match *REMOVABLE*. In "gRößE" only
    // a-z letters differ from "Größe", so it matches; "GRÖßE" has another Ö and does not.
    const struct
    {
        const char* path;
        const char* label;
        bool has;
    } cases[] = {
        {"C:\\Photos", "*FIXED*", true},
        {"c:\\Photos", "*fixed*", true},
        {"C:\\Photos", "", false},
        {"D:\\DCIM", "URLAUB", true}, // case of a-z only
        {"D:\\DCIM", "Urlaub ", false},
        {"D:\\DCIM", "*REMOVABLE*", false},
        {"E:\\", "DISC", false}, // no medium
        {"E:\\", "*CDROM*", false},
        {"F:\\x", "PHOTOS_DVD_2019_SUMMER", true},
        {"F:\\x", "PHOTOS_DVD_20", false}, // no cut to 13 characters
        {"H:\\x", "GRÖßE", false},         // other letters match only byte for byte
        {"H:\\x", "gRößE", true},
        {"A:\\x", "FLOPPY", false},             // floppies are left out
        {"\\\\nas\\photos\\x", "share", false}, // a UNC path never matches
        {"G:\\x", "share", true},
        {"Photos", "*FIXED*", false},
    };
    for (const auto& t : cases)
        EXPECT_EQ(DriveList->HasVolume(t.path, t.label), t.has) << t.path << " " << t.label;
}

TEST(DriveList, EachCheckSeesTheMediumInTheDriveNow)
{
    qvtest::TempDir d;
    InstallFakeDriveTable({Drive('C', d.str(), DRIVE_FIXED, ""), Drive('D', d.str(), DRIVE_REMOVABLE, "OLD")});
    EXPECT_TRUE(DriveList->HasVolume("D:\\x", "OLD"));
    // Installing replaces the whole table. There is no Refresh call in between, so HasVolume has
    // to look at the drive itself.
    InstallFakeDriveTable({Drive('C', d.str(), DRIVE_FIXED, ""), Drive('D', d.str(), DRIVE_REMOVABLE, "NEW")});
    EXPECT_FALSE(DriveList->HasVolume("D:\\x", "OLD"));
    EXPECT_TRUE(DriveList->HasVolume("D:\\x", "NEW"));
    // The label stays NEW and only the medium is gone, which alone must end the match.
    InstallFakeDriveTable({Drive('C', d.str(), DRIVE_FIXED, ""), Drive('D', d.str(), DRIVE_REMOVABLE, "NEW", false)});
    EXPECT_FALSE(DriveList->HasVolume("D:\\x", "NEW"));
    // No scope object is used here, so the fake table has to be removed by hand or later tests
    // would still see it.
    RemoveFakeDriveTable();
}

TEST(DriveList, RealLabelledVolumeIsFound)
{
    qvtest::TempDir letters;
    SetDriveLettersFile((letters.path() / "drives.lst").string());
    qvtest::LoopMount disk("QV Photos");
    // Mounting needs rights that the test run may lack, so the test is skipped then and does not
    // fail.
    if (!disk.Mounted()) {
        SetDriveLettersFile("");
        GTEST_SKIP() << "loop mounting is not permitted here";
    }
    const auto drivePath = ToDrivePath(disk.MountPoint().string());
    ASSERT_TRUE(drivePath);
    ASSERT_NE((*drivePath)[0], 'C') << "the mounted image got no letter of its own";
    // The mount point is the root of its drive, so nothing follows the letter, colon and
    // backslash.
    EXPECT_EQ(drivePath->substr(1), ":\\");
    // HasVolume compares drive and label only and does not look for the folder, just as D:\DCIM
    // matched above without existing.
    EXPECT_TRUE(DriveList->HasVolume(*drivePath + "Photos", "qv photos"));
    EXPECT_FALSE(DriveList->HasVolume(*drivePath + "Photos", "*FIXED*"));
    std::string label;
    std::string fileSystem;
    std::uint32_t serial = 0;
    int type = 0;
    EXPECT_TRUE(GetVolumeInfo(*drivePath, label, fileSystem, serial, type));
    EXPECT_EQ(label, "QV Photos");
    EXPECT_EQ(fileSystem, "ext2");
    EXPECT_EQ(type, DRIVE_FIXED);
    EXPECT_NE(serial, 0u);
    SetDriveLettersFile("");
}
