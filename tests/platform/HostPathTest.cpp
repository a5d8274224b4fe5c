/*
 * Checks the translation between drive paths such as C:\Photos and host paths, in both directions,
 * against a fake drive table whose roots are temporary folders. The fixture builds the folders and
 * the table before each test, and the tests then add the links, twins or nested drives they need.
 * Folded lookup, which accepts a name in another case, is kept apart from exact lookup, which the
 * checks for a place inside a folder rely on.
 */
#include "platform/HostPath.h"
#include "platform/DriveTable.h"

#include "util/FakeDrive.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace qv;

using qvtest::Drive;

// Gives each test C: and D: over folders of their own, N: as a network share and E: as a drive
// without a medium. The table is declared after the folders, so it is destroyed before the folders
// it points into.
class HostPathTest : public ::testing::Test
{
  protected:
    qvtest::TempDir c;
    qvtest::TempDir d;
    qvtest::TempDir share;
    std::unique_ptr<FakeDriveTableScope> fake;

    void SetUp() override
    {
        c.mkdir("Program Files/Quorvane");
        c.write("Photos/IMG_1.JPG", "x");
        d.mkdir("DCIM");
        // The share is reached by its UNC name as well as by its letter; the tests spell it
        // \\NAS\photos, so server and share must fold like other names.
        DriveEntry net = Drive('N', share.str(), DRIVE_REMOTE);
        net.uncShare = "\\\\nas\\Photos";
        // D:'s root is given with a slash at its end, so that d:\dcim shows the join does not
        // double it.
        fake = std::make_unique<FakeDriveTableScope>(
            std::vector<DriveEntry>{Drive('C', c.str(), DRIVE_FIXED), Drive('D', d.str() + "/", DRIVE_REMOVABLE), net,
                                    Drive('E', "/nonexistent", DRIVE_CDROM, "", false)});
    }
};

// Names are matched one after another, and the host's own spelling is returned. For
// C:\photos\New\deeper.jpg the first name folds to Photos; New is not there, so it and what
// follows stay as written.
TEST_F(HostPathTest, DrivePathsResolveWithAsciiFolding)
{
    const std::string C = c.str();
    const struct
    {
        const char* drivePath;
        std::string host;
    } cases[] = {
        {"C:\\", C},
        {"c:", C},
        {"C:\\Photos\\IMG_1.JPG", C + "/Photos/IMG_1.JPG"},
        {"C:\\program files\\quorvane\\", C + "/Program Files/Quorvane"}, // the lower-cased program folder
        {"C:/photos//img_1.jpg", C + "/Photos/IMG_1.JPG"},
        {"C:\\photos\\New\\deeper.jpg", C + "/Photos/New/deeper.jpg"}, // not there: the rest as written
        {"C:\\..\\..\\Photos", C + "/Photos"},                         // never above the root
        {"C:\\Photos\\.\\x\\..\\IMG_1.JPG", C + "/Photos/IMG_1.JPG"},
        {"d:\\dcim", d.str() + "/DCIM"},
        {"\\\\NAS\\photos\\a.jpg", share.str() + "/a.jpg"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(ToHostPath(t.drivePath).value_or("<none>"), t.host) << t.drivePath;

    // No host path comes from a drive without a medium, an unknown letter or share, a server
    // without a share, a relative path or an empty one.
    for (const char* absent : {"E:\\x", "F:\\x", "\\\\nas\\other\\a.jpg", "\\\\nas", "Photos\\a.jpg", ""})
        EXPECT_FALSE(ToHostPath(absent)) << absent;
    // The length of 6 keeps the NUL and the b behind it. Without it the string would end at C:\a,
    // which does resolve.
    EXPECT_FALSE(ToHostPath(std::string("C:\\a\0b", 6)));
}

// What a deletion under a cataloged folder may reach: only what lies below it once resolved
// exactly, with the folder holding the file followed through links.
TEST_F(HostPathTest, APlaceInAFolderOnlyBelowItOnceResolved)
{
    // Shares the text "C:\Photos" with the folder under test, so a bare prefix comparison would
    // take it for a part of it.
    c.mkdir("Photos2");
    c.mkdir("Photos/sub");
    // Link targets are relative to the folder holding the link: this one climbs out of Photos to
    // its sibling, the next one stays inside.
    std::filesystem::create_directory_symlink("../Program Files", c.path() / "Photos/out");
    std::filesystem::create_directory_symlink("sub", c.path() / "Photos/in");
    const struct
    {
        const char* path;
        const char* folder;
        PlaceInFolder::Kind kind;
    } cases[] = {
        {"C:\\Photos\\IMG_1.JPG", "C:\\Photos", PlaceInFolder::Inside},
        {"C:\\Photos\\sub\\new.jpg", "C:\\Photos\\", PlaceInFolder::Inside},
        {"C:\\Photos\\in\\new.jpg", "C:\\Photos", PlaceInFolder::Inside}, // a link that stays inside
        {"C:\\Photos\\a\\..\\IMG_1.JPG", "C:\\Photos", PlaceInFolder::Inside},
        {"C:\\a.jpg", "C:\\", PlaceInFolder::Inside},
        {"D:\\DCIM\\a.jpg", "D:\\", PlaceInFolder::Inside},              // a drive whose root ends with a slash
        {"c:\\photos\\IMG_1.JPG", "C:\\Photos", PlaceInFolder::Outside}, // names are not folded
        {"C:\\Photos\\IMG_1.JPG", "C:\\PHOTOS", PlaceInFolder::Outside},
        {"C:\\Photos\\out\\Quorvane", "C:\\Photos", PlaceInFolder::Outside}, // a link leading out
        {"C:\\Photos\\gone\\a.jpg", "C:\\Photos", PlaceInFolder::Missing},   // no folder holds it
        {"C:\\Photos\\..\\..\\victim.txt", "C:\\Photos", PlaceInFolder::Outside},
        {"C:\\Photos\\..\\Program Files", "C:\\Photos", PlaceInFolder::Outside},
        {"C:\\Photos/../x", "C:\\Photos", PlaceInFolder::Outside},
        {"C:\\Photos2\\a.jpg", "C:\\Photos", PlaceInFolder::Outside}, // a sibling sharing the folder's name as a prefix
        {"C:\\Photos\\.", "C:\\Photos", PlaceInFolder::Outside},      // the folder itself
        {"C:\\Photos", "C:\\Photos", PlaceInFolder::Outside},
        {"C:\\", "C:\\", PlaceInFolder::Outside},
        {"D:\\DCIM\\a.jpg", "C:\\", PlaceInFolder::Outside},
        {"E:\\x\\a.jpg", "E:\\x", PlaceInFolder::Outside}, // an absent drive resolves to nothing
        {"C:\\Photos\\a.jpg", "", PlaceInFolder::Outside},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FindPlaceInFolder(t.path, t.folder).kind, t.kind) << t.path << " in " << t.folder;
    // The holder is given with the link followed, in becoming sub, while the name is kept as
    // asked: new.jpg need not exist, only the folder that would hold it.
    const PlaceInFolder in = FindPlaceInFolder("C:\\Photos\\in\\new.jpg", "C:\\Photos");
    EXPECT_EQ(in.holder, c.str() + "/Photos/sub");
    EXPECT_EQ(in.top, c.str() + "/Photos");
    EXPECT_EQ(in.name, "new.jpg");

    EXPECT_EQ(RealFolderPath("C:\\Photos\\in").value_or("<none>"),
              std::filesystem::canonical(c.path() / "Photos/sub").string());
    // Unlike ToHostPath, this does not fold names, and a path to a file is no folder.
    EXPECT_FALSE(RealFolderPath("C:\\photos"));
    EXPECT_FALSE(RealFolderPath("C:\\Photos\\IMG_1.JPG"));
}

// Exact resolution still tidies "." and ".." and accepts a lower-case drive letter, but leaves the
// other names as spelled. img_1.jpg comes back as img_1.jpg though only IMG_1.JPG exists, so a
// caller finds nothing there instead of reaching a different file.
TEST_F(HostPathTest, ExactResolutionNeverTakesATwin)
{
    const std::string C = c.str();
    for (const char* path : {"C:\\Photos\\IMG_1.JPG", "C:\\Photos\\.\\x\\..\\IMG_1.JPG"})
        EXPECT_EQ(ToExactHostPath(path).value_or("<none>"), C + "/Photos/IMG_1.JPG") << path;
    EXPECT_EQ(ToExactHostPath("C:\\Photos\\img_1.jpg").value_or("<none>"), C + "/Photos/img_1.jpg");
    EXPECT_EQ(ToExactHostPath("c:\\photos\\IMG_1.JPG").value_or("<none>"), C + "/photos/IMG_1.JPG");
    EXPECT_FALSE(ToExactHostPath("E:\\x"));
}

TEST_F(HostPathTest, ExactNameWinsOverFoldedOne)
{
    // Now two files differ only in case, which a host file system that tells case apart allows;
    // each must stay reachable by its own name.
    c.write("Photos/img_1.jpg", "y");
    EXPECT_EQ(*ToHostPath("C:\\Photos\\img_1.jpg"), c.str() + "/Photos/img_1.jpg");
    EXPECT_EQ(*ToHostPath("C:\\Photos\\IMG_1.JPG"), c.str() + "/Photos/IMG_1.JPG");
    // Neither exactly: the first in listing order.
    EXPECT_EQ(*ToHostPath("C:\\Photos\\Img_1.jpg"), c.str() + "/Photos/IMG_1.JPG");
}

// A link is a name like any other, whether it leads somewhere or not; with the status asked for,
// it is that of what the path leads to, and a path that leads nowhere has none.
TEST_F(HostPathTest, LinksResolveAsNamesAndGiveTheStatusOfWhatTheyLeadTo)
{
    const std::string C = c.str();
    // One link to a file, one to nothing and one to a folder, so that links are met both as the
    // last name and on the way.
    std::filesystem::create_symlink("IMG_1.JPG", c.path() / "Photos/to img.jpg");
    std::filesystem::create_symlink("nothing.jpg", c.path() / "Photos/gone.jpg");
    std::filesystem::create_directory_symlink("Photos", c.path() / "Album");
    const struct
    {
        const char* drivePath;
        std::string host;
        bool leads; // somewhere: the status is given
    } cases[] = {
        {"C:\\Photos\\to img.jpg", C + "/Photos/to img.jpg", true},
        {"C:\\photos\\TO IMG.JPG", C + "/Photos/to img.jpg", true},
        {"C:\\Photos\\gone.jpg", C + "/Photos/gone.jpg", false},
        {"C:\\Album\\IMG_1.JPG", C + "/Album/IMG_1.JPG", true},
        {"C:\\album\\img_1.jpg", C + "/Album/IMG_1.JPG", true},
        {"C:\\Album\\none.jpg", C + "/Album/none.jpg", false},
    };
    for (const auto& t : cases) {
        // Without a status the path resolves for every row, the dangling link and the missing file
        // included.
        EXPECT_EQ(ToHostPath(t.drivePath).value_or("<none>"), t.host) << t.drivePath;
        struct stat st
        {
        };
        const auto withStatus = ToHostPath(t.drivePath, st);
        EXPECT_EQ(withStatus.has_value(), t.leads) << t.drivePath;
        if (withStatus) {
            EXPECT_EQ(*withStatus, t.host);
            // The file holds the single byte written in SetUp. A status of the link itself would
            // not be regular, and its size would be the length of the target's name, 9 for
            // IMG_1.JPG.
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 1);
        }
    }
}

// The way back from host to drive path: among the drives whose root holds the path, the deepest
// root wins. DCIM/a.jpg lies under C:, D: and F: and becomes F:\a.jpg, while DCIMX/a only shares
// F:'s text, not its folder, and stays on D:.
TEST_F(HostPathTest, HostPathsTakeTheLongestDriveRoot)
{
    // D:'s root lies outside C:'s folder here, so nest one: a drive inside C:.
    InstallFakeDriveTable({Drive('C', "/", DRIVE_FIXED), Drive('D', d.str(), DRIVE_REMOVABLE),
                           Drive('F', d.str() + "/DCIM", DRIVE_FIXED),
                           Drive('G', d.str() + "/gone", DRIVE_CDROM, "", false)});
    const struct
    {
        std::string host;
        const char* drivePath;
    } cases[] = {
        {"/", "C:\\"},
        {"/usr//lib/./x/../y", "C:\\usr\\lib\\y"},
        {d.str(), "D:\\"},
        {d.str() + "/", "D:\\"},
        {d.str() + "/DCIMX/a", "D:\\DCIMX\\a"},
        {d.str() + "/DCIM/a.jpg", "F:\\a.jpg"},
        {d.str() + "/gone/a.jpg", "D:\\gone\\a.jpg"}, // an absent drive holds nothing
    };
    for (const auto& t : cases)
        EXPECT_EQ(ToDrivePath(t.host).value_or("<none>"), t.drivePath) << t.host;
    EXPECT_FALSE(ToDrivePath("relative/a"));
    // A backslash in a host name would read as a separator in a drive path, so such a path has no
    // drive form.
    EXPECT_FALSE(ToDrivePath("/tmp/back\\slash"));
    // Dots are resolved before the comparison. The share in the next check belongs to no drive of
    // the table installed above and still counts as a root.
    EXPECT_TRUE(IsDriveRoot("C:\\a\\.."));
    EXPECT_TRUE(IsDriveRoot("\\\\nas\\photos\\"));
    EXPECT_FALSE(IsDriveRoot("C:\\a"));
}
