// Listings pass over the mount points of other lettered drives and of pseudo file systems, and
// paths onto pseudo file systems name nothing; other mounts stay reachable through their folder.
#include "platform/DirectoryList.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

#include "util/BindMount.h"
#include "util/FakeDrive.h"
#include "util/LoopMount.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace qv;
namespace fs = std::filesystem;

namespace {

bool Lists(const std::string& drivePath, const std::string& name)
{
    const auto entries = ListDirectory(drivePath);
    return entries && std::any_of(entries->begin(), entries->end(), [&](const DirEntry& e) { return e.name == name; });
}

// The drive path of a host folder through the table in force, with its trailing backslash.
std::string FolderOnDrive(const fs::path& folder)
{
    return ToDrivePath(folder.string()).value_or("?:") + "\\";
}

std::string HostMountInfo()
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; in >> f;)
        fields.push_back(f);
    return fields;
}

// The file-system type the host's mount table gives a mount point, or empty.
std::string FsTypeAt(const std::string& mountPoint)
{
    std::istringstream in(HostMountInfo());
    std::string type;
    for (std::string line; std::getline(in, line);) {
        const auto f = Fields(line);
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() > 4 && f[4] == mountPoint && dash != f.end() && dash + 1 != f.end())
            type = dash[1]; // the last mount on a point is the one seen
    }
    return type;
}

// The host's mount table with the file-system type of one mount point replaced.
std::string WithFsType(const std::string& mountPoint, const std::string& type)
{
    std::istringstream in(HostMountInfo());
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const auto f = Fields(line);
        if (f.size() > 4 && f[4] == mountPoint) {
            const std::size_t dash = line.find(" - ");
            const std::size_t end = line.find(' ', dash + 3);
            line = line.substr(0, dash + 3) + type + line.substr(end);
        }
        out += line + '\n';
    }
    return out;
}

} // namespace

TEST(MountListing, FakeDriveInsideAnotherIsNotListedInItsParent)
{
    qvtest::TempDir disks;
    disks.write("stick/a.jpg", "a");
    disks.write("gone/b.jpg", "b");
    disks.write("plain/c.jpg", "c");
    // E: is a letter without a medium: its folder is just a folder of C:.
    FakeDriveTableScope table({qvtest::Drive('C', disks.str(), DRIVE_FIXED),
                               qvtest::Drive('D', (disks.path() / "stick").string(), DRIVE_REMOVABLE),
                               qvtest::Drive('E', (disks.path() / "gone").string(), DRIVE_REMOVABLE, "", false)});

    EXPECT_FALSE(Lists("C:\\", "stick"));
    EXPECT_TRUE(Lists("C:\\", "gone"));
    EXPECT_TRUE(Lists("C:\\", "plain"));
    EXPECT_TRUE(Lists("D:\\", "a.jpg"));
    // Written out, the path through C: still names the file.
    EXPECT_TRUE(FileExists("C:\\stick\\a.jpg"));
}

TEST(MountListing, RealRootShowsNoPseudoFileSystems)
{
    qvtest::TempDir dir;
    SetDriveLettersFile("");
    ASSERT_TRUE(Lists("C:\\", "tmp") || Lists("C:\\", "usr"));
    EXPECT_FALSE(Lists("C:\\", "proc"));
    EXPECT_FALSE(Lists("C:\\", "sys"));
    if (FsTypeAt("/dev") == "devtmpfs") {
        EXPECT_FALSE(Lists("C:\\", "dev"));
    }

    for (const char* path : {"C:\\proc", "C:\\proc\\", "C:\\PROC\\1", "C:\\proc\\self\\status", "C:\\sys\\kernel",
                             "C:\\proc\\no such entry\\deeper"})
        EXPECT_FALSE(ToHostPath(path)) << path;
    EXPECT_FALSE(DirectoryExists("C:\\proc\\self"));
    EXPECT_FALSE(FileExists("C:\\proc\\kmsg"));
    EXPECT_FALSE(ListDirectory("C:\\proc\\"));

    // Links onto them lead nowhere either (reading /proc/kmsg would block).
    dir.write("ok.jpg", "x");
    fs::create_symlink("/proc", dir.path() / "p");
    fs::create_symlink("/proc/kmsg", dir.path() / "kmsg");
    const std::string folder = FolderOnDrive(dir.path());
    EXPECT_TRUE(Lists(folder, "ok.jpg"));
    EXPECT_FALSE(Lists(folder, "p"));
    EXPECT_FALSE(Lists(folder, "kmsg"));
    EXPECT_FALSE(ToHostPath(folder + "p\\1"));
    EXPECT_FALSE(FileExists(folder + "kmsg"));
}

// Loop mounts of small images on the host, with the host's own drive table.
class MountListingTest : public ::testing::Test
{
  protected:
    qvtest::TempDir letters;
    qvtest::LoopMount loop{"QVLISTING"};
    fs::path mnt = loop.MountPoint();
    fs::path parent = mnt.parent_path();

    void SetUp() override
    {
        if (!loop.Mounted())
            GTEST_SKIP() << "loop mounting is not permitted here";
        SetDriveLettersFile((letters.path() / "drives.lst").string());
        std::ofstream(mnt / "a.jpg") << "on the stick";
    }
    void TearDown() override { SetDriveLettersFile(""); }
};

TEST_F(MountListingTest, LetteredMountIsNotListedInItsParent)
{
    const DriveEntry* drive = CurrentDriveTable()->FindHostPath(mnt.string());
    ASSERT_TRUE(drive);
    ASSERT_NE(drive->letter, 'C') << "the loop mount got no letter";
    const std::string letter(1, drive->letter);

    const std::string folder = FolderOnDrive(parent);
    EXPECT_TRUE(Lists(folder, "image"));
    EXPECT_FALSE(Lists(folder, "mnt"));
    EXPECT_TRUE(Lists(letter + ":\\", "a.jpg"));
    // Reached through C: by a path written out, the medium's file is still there.
    EXPECT_TRUE(FileExists("C:" + parent.string() + "/mnt/a.jpg"));
}

TEST_F(MountListingTest, BindMountWithoutLetterIsListed)
{
    std::ofstream((fs::create_directory(mnt / "sub"), mnt / "sub" / "b.jpg")) << "b";
    qvtest::BindMount bind(mnt / "sub", parent / "bind");
    if (!bind.Mounted())
        GTEST_SKIP() << "bind mounting is not permitted here";
    EXPECT_EQ(CurrentDriveTable()->FindHostPath((parent / "bind").string())->letter, 'C');

    const std::string folder = FolderOnDrive(parent);
    EXPECT_TRUE(Lists(folder, "bind"));
    EXPECT_FALSE(Lists(folder, "mnt"));
    EXPECT_TRUE(Lists(folder + "bind\\", "b.jpg"));
}

// The same mount classified by a mount table of the test's own: as a pseudo file system, or as a
// disk that got no letter because D: to Z: were taken.
TEST_F(MountListingTest, PseudoMountIsPassedOverAndLetterlessDiskIsNot)
{
    std::string taken;
    for (int i = 0; i < 23; ++i)
        taken += std::to_string(9000 + i) + " 1 0:" + std::to_string(900 + i) + " / /media/far/n" + std::to_string(i) +
                 " rw - nfs srv:/n" + std::to_string(i) + " rw\n";
    const struct
    {
        const char* type;
        bool lettersTaken;
        bool reachable;
    } cases[] = {
        {"proc", false, false},    {"sysfs", false, false},   {"cgroup2", false, false}, {"devpts", false, false},
        {"tracefs", false, false}, {"debugfs", false, false}, {"autofs", false, false},  {"ext2", true, true},
    };
    fs::create_symlink("mnt", parent / "link");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        FakeDriveTableScope table(
            DriveTableFromMountInfo((c.lettersTaken ? taken : std::string()) + WithFsType(mnt.string(), c.type), ""));
        ASSERT_EQ(CurrentDriveTable()->FindHostPath(mnt.string())->letter, 'C');
        const std::string folder = FolderOnDrive(parent);
        EXPECT_TRUE(Lists(folder, "image"));
        EXPECT_EQ(Lists(folder, "mnt"), c.reachable);
        EXPECT_EQ(Lists(folder, "link"), c.reachable);
        EXPECT_EQ(FileExists(folder + "mnt\\a.jpg"), c.reachable);
        EXPECT_EQ(FileExists(folder + "link\\a.jpg"), c.reachable);
        EXPECT_EQ(Lists(folder + "mnt\\", "a.jpg"), c.reachable);
        // The host's real pseudo file systems stay passed over under this table too.
        EXPECT_FALSE(Lists("C:\\", "proc"));
    }
}
