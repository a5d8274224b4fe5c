/*
 * Checks how mounted file systems become drive letters, and how those letters last from one run to
 * the next. The tests feed text in the format of /proc/self/mountinfo, with the path of a letters
 * file, to DriveTableFromMountInfo and then ask the table by letter, host path or network share.
 * Calling it again with the same file plays a later start of the program. Two tests work on the
 * process-wide table instead, which depends on the letters file setting and on any fake table in
 * force, so they must leave neither behind.
 */
#include "platform/DriveTable.h"
#include "platform/Drives.h"

#include "util/FileBytes.h"
#include "util/FullDisk.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

// A mount table as a desktop with a stick, a DVD, two network shares and a RAM disk shows it,
// among the pseudo file systems that never get a letter.
const char* const kDesktopMounts = "22 1 0:21 / /proc rw - proc proc rw\n"
                                   "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
                                   "24 1 0:6 / /dev rw - devtmpfs udev rw\n"
                                   "25 1 0:5 / /run rw - tmpfs tmpfs rw\n"
                                   "28 1 0:30 / / rw shared:1 - ext4 /dev/nvme9n9p9 rw\n"
                                   "29 28 0:31 / /boot/efi rw - vfat /dev/nvme9n9p8 rw\n"
                                   "30 28 0:32 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                   "31 28 0:33 / /media/u/KINGSTON rw shared:5 - vfat /dev/sdz1 rw\n"
                                   "32 28 0:34 / /media/u/DVD\\040Vol rw - iso9660 /dev/sr9 ro\n"
                                   "33 28 0:35 / /mnt/nas rw - cifs //nas/Photos rw\n"
                                   "34 28 0:36 / /mnt/nfs rw - nfs4 fileserver:/archive rw\n"
                                   "35 28 0:37 / /mnt/ram rw - tmpfs tmpfs rw\n"
                                   "36 28 0:38 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
                                   "37 28 0:30 /home/u/shared /srv/bind rw - ext4 /dev/nvme9n9p9 rw\n"
                                   "38 28 0:39 / /tmp rw - tmpfs tmpfs rw\n"
                                   "39 28 0:40 / /home/u/.cache/doc rw - fuse.portal portal rw\n";

} // namespace

// The root is C: although it stands fifth in the text; the other disks take letters from D: on in
// the order of their lines. The EFI partition, the bind mount of /home/u/shared, the overlay, the
// portal and the tmpfs on /run and /tmp get none, while the tmpfs on /mnt/ram does.
TEST(DriveTable, MountsGetLettersByKind)
{
    qvtest::TempDir dir;
    const std::string letters = (dir.path() / "drives.lst").string();
    const DriveTable table = DriveTableFromMountInfo(kDesktopMounts, letters);

    const struct
    {
        char letter;
        const char* root;
        int type;
        const char* unc;
    } expected[] = {
        {'C', "/", DRIVE_FIXED, ""},
        {'D', "/media/u/KINGSTON", DRIVE_FIXED, ""}, // no such device here, so no removable flag
        {'E', "/media/u/DVD Vol", DRIVE_CDROM, ""},
        {'F', "/mnt/nas", DRIVE_REMOTE, "\\\\nas\\Photos"},
        {'G', "/mnt/nfs", DRIVE_REMOTE, "\\\\fileserver\\archive"},
        {'H', "/mnt/ram", DRIVE_RAMDISK, ""},
    };
    // Stops the test on a wrong count, since the loop below indexes the table by the expected
    // entries.
    ASSERT_EQ(table.Drives().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const DriveEntry& d = table.Drives()[i];
        EXPECT_EQ(d.letter, expected[i].letter);
        EXPECT_EQ(d.hostRoot, expected[i].root);
        EXPECT_EQ(d.type, expected[i].type) << d.hostRoot;
        EXPECT_EQ(d.uncShare, expected[i].unc);
        EXPECT_TRUE(d.present);
    }
    // Both searches ignore case. They return pointers, so equality means the same entry of the
    // table and not just equal content.
    EXPECT_EQ(table.FindUncShare("\\\\NAS\\photos"), table.FindLetter('f'));
    EXPECT_EQ(table.FindHostPath("/media/u/KINGSTON/DCIM"), table.FindLetter('D'));
    // The path begins with the text of D:'s root but does not lie in that folder, so it belongs to
    // C:. Roots must be matched by whole path components.
    EXPECT_EQ(table.FindHostPath("/media/u/KINGSTONE"), table.FindLetter('C'));
    // A line holds the letter, the type number and the mount point, parted by tabs. The space in
    // the name stays escaped as \040, as in the mount table.
    EXPECT_NE(ReadFileBytes(letters).find("E\t5\t/media/u/DVD\\040Vol\n"), std::string::npos);
}

TEST(DriveTable, ALettersFileForReadingOnlyGivesItsLettersButIsNeverWritten)
{
    qvtest::TempDir dir;
    const std::string letters = (dir.path() / "drives.lst").string();
    const std::string root = "28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n";
    const std::string stickA = "31 28 0:33 / /media/u/A rw - vfat /dev/sdz1 rw\n";
    const std::string stickB = "32 28 0:34 / /media/u/B rw - vfat /dev/sdz2 rw\n";

    // No file yet: the new disk gets its letter in memory only.
    EXPECT_EQ(DriveTableFromMountInfo(root + stickA, letters, LettersFileUse::ReadOnly).FindLetter('D')->hostRoot,
              "/media/u/A");
    EXPECT_FALSE(fs::exists(letters));
    // A remembered letter is honoured, and a new disk changes nothing on disk.
    DriveTableFromMountInfo(root + stickB, letters);
    // B was the only stick in the run that wrote this, so the file gives it D:.
    const std::string remembered = ReadFileBytes(letters);
    // A stands first in the mount table, but B is remembered under D:, so A must take E:.
    // Remembered letters go before the order of mounting.
    const DriveTable held = DriveTableFromMountInfo(root + stickA + stickB, letters, LettersFileUse::ReadOnly);
    EXPECT_EQ(held.FindLetter('D')->hostRoot, "/media/u/B");
    EXPECT_EQ(held.FindLetter('E')->hostRoot, "/media/u/A");
    EXPECT_EQ(ReadFileBytes(letters), remembered);
    // Once writing is allowed the same letters are written.
    DriveTableFromMountInfo(root + stickA + stickB, letters);
    // The same E: for A that the read-only run gave in memory now reaches the file.
    EXPECT_NE(ReadFileBytes(letters).find("E\t" + std::to_string(DRIVE_FIXED) + "\t/media/u/A\n"), std::string::npos);
}

// Letters that a full disk kept from their file are written when asked again, or still named.
TEST(DriveTable, ALettersFileLeftUnwrittenIsWrittenLaterOrNamed)
{
    qvtest::TempDir dir;
    // The letters file goes on a small file system that is already full, so writing it fails while
    // reading the mounts works as usual.
    qvtest::FullDisk disk(dir.path() / "full");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a RAM file system (needs root)";
    const std::string letters = (dir.path() / "full/drives.lst").string();
    const std::string mounts =
        "28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n31 28 0:33 / /media/u/A rw - vfat /dev/sdz1 rw\n";

    // The failed write does not cost the disk its letter: the table in memory is complete.
    EXPECT_EQ(DriveTableFromMountInfo(mounts, letters).FindLetter('D')->hostRoot, "/media/u/A");
    EXPECT_FALSE(fs::exists(letters));
    // The call takes no arguments: what could not be written is remembered from the call above. It
    // tries again, and a returned value means that the file is still unwritten and names it.
    std::optional<UnwrittenLettersFile> unwritten = WriteUnwrittenLettersFile();
    ASSERT_TRUE(unwritten.has_value());
    EXPECT_EQ(unwritten->hostPath, letters);
    // There was no drives.lst before, which is the case this flag marks.
    EXPECT_TRUE(unwritten->created);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "full"), fs::directory_iterator()), 1)
        << "no temporary file left beside the filler";

    disk.MakeRoom();
    // With room on the disk the retry succeeds, and success is the empty result.
    EXPECT_FALSE(WriteUnwrittenLettersFile().has_value());
    // Only D: is in the file; C: is the root and is not recorded.
    EXPECT_EQ(ReadFileBytes(letters), "D\t" + std::to_string(DRIVE_FIXED) + "\t/media/u/A\n");
    EXPECT_FALSE(WriteUnwrittenLettersFile().has_value()) << "nothing is left to write";
}

TEST(DriveTable, LettersStayWithTheirMountPoints)
{
    qvtest::TempDir dir;
    const std::string letters = (dir.path() / "drives.lst").string();
    const std::string root = "28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n";
    const std::string stickA = "31 28 0:33 / /media/u/A rw - vfat /dev/sdz1 rw\n";
    const std::string stickB = "32 28 0:34 / /media/u/B rw - vfat /dev/sdz2 rw\n";
    const std::string cdrom = "33 28 0:35 / /media/cdrom rw - udf /dev/sr9 rw\n";

    // Run for the file it leaves behind: D: for stick A and E: for the DVD drive. The table itself
    // is not needed.
    DriveTableFromMountInfo(root + stickA + cdrom, letters);
    // A is gone: its letter stays, without a medium, and B takes the next free one.
    const DriveTable later = DriveTableFromMountInfo(root + cdrom + stickB, letters);
    // The pointer is null for a letter not in the table, so this has to hold before the lines
    // below follow it.
    ASSERT_NE(later.FindLetter('D'), nullptr);
    EXPECT_EQ(later.FindLetter('D')->hostRoot, "/media/u/A");
    EXPECT_FALSE(later.FindLetter('D')->present);
    // No mount line describes A now, so its type can only come from the letters file.
    EXPECT_EQ(later.FindLetter('D')->type, DRIVE_FIXED);
    EXPECT_EQ(later.FindLetter('E')->hostRoot, "/media/cdrom");
    EXPECT_EQ(later.FindLetter('E')->type, DRIVE_CDROM);
    // B may not take D: although A is away. With D: and E: both held, F: is the next free letter.
    EXPECT_EQ(later.FindLetter('F')->hostRoot, "/media/u/B");
    // A comes back under D:.
    const DriveTable again = DriveTableFromMountInfo(root + stickB + stickA, letters);
    // A is recognised by its mount point, although its line now comes after B's.
    EXPECT_TRUE(again.FindLetter('D')->present);
    EXPECT_EQ(again.FindLetter('D')->hostRoot, "/media/u/A");
    EXPECT_EQ(again.FindLetter('F')->hostRoot, "/media/u/B");
    // Host paths below A resolve to D: again as soon as it is mounted.
    EXPECT_EQ(again.FindHostPath("/media/u/A/x"), again.FindLetter('D'));
}

TEST(DriveTable, LettersRunOutAtZ)
{
    qvtest::TempDir dir;
    std::string mounts = "28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n";
    // 30 disks compete for the 23 letters from D: to Z:, so seven must go without.
    for (int i = 0; i < 30; ++i)
        mounts += std::to_string(40 + i) + " 28 0:" + std::to_string(40 + i) + " / /mnt/d" + std::to_string(i) +
                  " rw - ext4 /dev/fake" + std::to_string(i) + " rw\n";
    const DriveTable table = DriveTableFromMountInfo(mounts, "");
    ASSERT_EQ(table.Drives().size(), 24u); // C: to Z:
    EXPECT_EQ(table.Drives().back().letter, 'Z');
    // The last disk has no letter, but its files are still reachable as a folder of C:, the root
    // that contains every path.
    EXPECT_EQ(table.FindHostPath("/mnt/d29/x")->letter, 'C');
}

TEST(DriveTable, MountPointsLongGoneGiveTheirLettersToNewDisks)
{
    // Every letter from D: to Z: was once given to a disk that is not mounted now.
    qvtest::TempDir dir;
    std::string remembered;
    // Writes 23 lines, one for each letter from D: to Z:, so that no letter is left free.
    for (char l = 'D'; l <= 'Z'; ++l)
        remembered += std::string(1, l) + "\t2\t/media/u/OLD" + l + "\n";
    const auto letters = dir.write("drives.lst", remembered);
    const std::string root = "28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n";
    const std::string oldD = "31 28 0:33 / /media/u/OLDD rw - vfat /dev/sdz1 rw\n";
    const std::string fresh = "32 28 0:34 / /media/u/NEW rw - vfat /dev/sdz2 rw\n";

    // OLDD is mounted and holds D:. NEW finds no free letter and has to take one from a mount
    // point that is away, the first being E:.
    const DriveTable table = DriveTableFromMountInfo(root + oldD + fresh, letters.string());
    // Drives without a medium count too: C:, the two mounted disks and the 21 remembered ones.
    ASSERT_EQ(table.Drives().size(), 24u);
    EXPECT_EQ(table.FindLetter('D')->hostRoot, "/media/u/OLDD"); // present: keeps its letter
    EXPECT_TRUE(table.FindLetter('D')->present);
    EXPECT_EQ(table.FindLetter('E')->hostRoot, "/media/u/NEW"); // the first letter of a gone one
    EXPECT_TRUE(table.FindLetter('E')->present);
    EXPECT_EQ(table.FindHostPath("/media/u/NEW/DCIM"), table.FindLetter('E'));
    // Only as many letters are taken over as are needed; F: stays with its old mount point.
    EXPECT_EQ(table.FindLetter('F')->hostRoot, "/media/u/OLDF");
    EXPECT_FALSE(table.FindLetter('F')->present);

    // The new disk keeps its letter next time.
    const DriveTable again = DriveTableFromMountInfo(root + fresh, letters.string());
    // OLDD is away as well this time, so D: is held by an absent disk too, yet NEW stays at E:
    // because the file now names it there.
    EXPECT_EQ(again.FindLetter('E')->hostRoot, "/media/u/NEW");
    // The new owner replaces the old line. With both in the file, one letter would have two mount
    // points.
    EXPECT_EQ(ReadFileBytes(letters).find("/media/u/OLDE"), std::string::npos);
}

TEST(DriveTable, WithoutMountTableTheRootIsDriveC)
{
    // What a process without /proc gets: C: must still be the host root, or no path resolves.
    const DriveTable table = DriveTableFromMountInfo({}, {});
    // The count shows that nothing but the root is made up when there is no mount text.
    ASSERT_EQ(table.Drives().size(), 1u);
    EXPECT_EQ(table.Drives()[0].letter, 'C');
    EXPECT_EQ(table.Drives()[0].hostRoot, "/");
    EXPECT_EQ(table.Drives()[0].type, DRIVE_FIXED);
    EXPECT_TRUE(table.Drives()[0].present);
}

TEST(DriveTable, BrokenLettersFileIsPassedOver)
{
    qvtest::TempDir dir;
    // Only the first F: line is usable. The others have no fields, a letter below D:, an unknown
    // type number, a relative path, a mount point already taken by F:, and a letter already used.
    const auto letters = dir.write("drives.lst", "garbage\nB\t2\t/media/floppy\nD\t9\t/x\nE\t2\trelative\n"
                                                 "F\t2\t/media/u/A\nG\t3\t/media/u/A\nF\t5\t/media/other\n");
    const DriveTable table = DriveTableFromMountInfo(
        "28 1 0:30 / / rw - ext4 /dev/x rw\n31 28 0:33 / /media/u/A rw - vfat /dev/y rw\n", letters.string());
    // Remembered drives appear in the table even when absent, so an accepted bad line would raise
    // this count above C: and F:.
    ASSERT_EQ(table.Drives().size(), 2u);
    EXPECT_EQ(table.Drives()[1].letter, 'F');
}

TEST(DriveTable, RealMachineListsRootAsFixedCAndNoPseudoFileSystems)
{
    qvtest::TempDir dir;
    // Set before the table is asked for, so that the letters of this machine go to the temporary
    // folder and not to another file.
    SetDriveLettersFile((dir.path() / "drives.lst").string());
    const auto table = CurrentDriveTable();
    ASSERT_FALSE(table->Drives().empty());
    const DriveEntry& c = table->Drives().front();
    EXPECT_EQ(c.letter, 'C');
    EXPECT_EQ(c.hostRoot, "/");
    EXPECT_EQ(c.type, DRIVE_FIXED);
    EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
    // Bits count from A: as bit 0, which makes C: bit 2.
    EXPECT_TRUE(GetLogicalDrives() & (1u << 2));
    VolumeInformation info;
    EXPECT_TRUE(GetVolumeInformation("C:\\", info));
    // C: is the root whatever holds it (overlay in a container); no other drive is a pseudo file system.
    for (const DriveEntry& d : table->Drives()) {
        if (d.letter == 'C')
            continue;
        // rfind with position 0 looks at the start only, so it returns 0 exactly when the root
        // begins with the pseudo path.
        for (const char* pseudo : {"/proc", "/sys", "/dev"})
            EXPECT_NE(d.hostRoot.rfind(pseudo, 0), 0u) << d.letter << ": " << d.hostRoot;
        for (const char* pseudoFs : {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "overlay"})
            EXPECT_NE(d.fileSystem, pseudoFs) << d.letter << ": " << d.hostRoot;
    }
    // The setting holds for the whole process, and the temporary folder is about to be deleted.
    SetDriveLettersFile("");
}

TEST(DriveTable, FakeTableReplacesTheHostsUntilRemoved)
{
    qvtest::TempDir dir;
    SetDriveLettersFile("");
    {
        DriveEntry a;
        // Given in lower case on purpose: the drive mask and the lookup below must both treat it
        // as Q:.
        a.letter = 'q';
        a.hostRoot = dir.str();
        a.type = DRIVE_RAMDISK;
        a.label = "RAM";
        FakeDriveTableScope fake({a});
        // Exactly one bit, number 16, is set. The fake table stands in place of the host's and is
        // not added to it, which is also why C: has no root here.
        EXPECT_EQ(GetLogicalDrives(), 1u << ('Q' - 'A'));
        EXPECT_EQ(GetDriveType("q:\\"), DRIVE_RAMDISK);
        EXPECT_EQ(GetDriveType("C:\\"), DRIVE_NO_ROOT_DIR);
    }
    // The end of the scope brings the host's table back without any further call.
    EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
}

TEST(DriveTable, ListingsPassOverLetteredAndPseudoMountsOnly)
{
    // Each line begins with the mount's id, its parent's id, the device number, the folder inside
    // the file system and the mount point. The parent ids decide below which mount is visible from
    // which folder.
    std::string mounts = "28 1 8:1 / / rw - ext4 /dev/sdz9 rw\n"
                         "22 28 0:21 / /proc rw - proc proc rw\n"
                         "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
                         "30 23 0:32 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                         "24 28 0:6 / /dev rw - devtmpfs udev rw\n"
                         "25 24 0:25 / /dev/pts rw - devpts devpts rw\n"
                         "26 25 0:26 / /dev/pts rw - devpts devpts rw\n" // stacked on the first
                         "27 24 0:27 / /dev/shm rw - tmpfs tmpfs rw\n"
                         "31 28 0:33 / /media/u/KINGSTON rw - vfat /dev/sdz1 rw\n"
                         "37 28 8:1 /home/u/shared /srv/bind rw - ext4 /dev/sdz9 rw\n"
                         "38 28 0:39 / /tmp rw - tmpfs tmpfs rw\n"
                         "39 28 0:40 / /srv/x rw - ext4 /dev/sdz8 rw\n"
                         "40 39 0:41 / /srv/x/far rw - ext4 /dev/sdz7 rw\n" // over-mounted below
                         "41 28 0:42 / /srv/x rw - ext4 /dev/sdz6 rw\n";
    // Letters run out at Z:: with D: to F: taken above, 20 network disks take G: to Z: and 3 get none.
    for (int i = 0; i < 23; ++i)
        mounts += std::to_string(100 + i) + " 28 0:" + std::to_string(100 + i) + " / /mnt/n" + std::to_string(i) +
                  " rw - nfs srv:/n" + std::to_string(i) + " rw\n";
    const DriveTable table = DriveTableFromMountInfo(mounts, "");
    // The second argument is the id of the mount that the listed folder lies on. The names come
    // back as views in no promised order, so they are copied into strings and sorted for
    // comparison.
    const auto names = [&](std::string_view folder, std::uint64_t mountId) {
        const auto views = table.PassedOverNames(folder, mountId);
        std::vector<std::string> out(views.begin(), views.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    // A listing leaves these names out because another file system is mounted there that has its
    // own letter or is a pseudo one. "tmp" stays visible: its tmpfs has no letter and does not
    // count as pseudo.
    EXPECT_EQ(names("/", 28), (Names{"dev", "proc", "sys"}));
    EXPECT_EQ(names("/", 0), (Names{"dev", "proc", "sys"})); // mount id not known
    EXPECT_EQ(names("/", 99), Names{});                      // another mount over "/" hides them
    // Mount 26 has 25 as its parent and not 24, yet "pts" must be named, and only once.
    EXPECT_EQ(names("/dev", 24), Names{"pts"});              // stacked mounts sit where the first one does
    EXPECT_EQ(names("/sys/fs", 23), Names{"cgroup"});
    EXPECT_EQ(names("/media/u", 28), Names{"KINGSTON"});
    EXPECT_EQ(names("/srv", 28), Names{"x"}); // "bind" has no letter
    // "far" has mount 39 as its parent, which mount 41 now covers, so nothing of it can be seen
    // from 41.
    EXPECT_EQ(names("/srv/x", 41), Names{});  // "far" lies under the disk mounted over it
    // Only n0 to n19 have letters. The three shares without one must stay visible under /mnt, or
    // there would be no way to reach them.
    EXPECT_EQ(names("/mnt", 28).size(), 20u);
    // The two mounts on /srv/x share one letter, so KINGSTON, x and far use D: to F:. n0 then gets
    // G:, and 19 letters further n19 gets Z:.
    EXPECT_EQ(table.FindLetter('Z')->hostRoot, "/mnt/n19");
    EXPECT_EQ(table.FindHostPath("/mnt/n20")->letter, 'C');

    // Asked by device number, as stat reports it, so a file can be judged without knowing its
    // mount point. 0:21 is proc and 0:26 the upper devpts.
    EXPECT_TRUE(table.OnPseudoFileSystem(makedev(0, 21)));
    EXPECT_TRUE(table.OnPseudoFileSystem(makedev(0, 26)));
    EXPECT_FALSE(table.OnPseudoFileSystem(makedev(8, 1)));
    EXPECT_FALSE(table.OnPseudoFileSystem(makedev(0, 33)));
    // 0:39 is the tmpfs on /tmp: it has no drive letter, but the files in it are ordinary ones.
    EXPECT_FALSE(table.OnPseudoFileSystem(makedev(0, 39)));

    // An overlay root (a container) is C:, never a pseudo file system, though other overlays are.
    const DriveTable container = DriveTableFromMountInfo("28 1 0:50 / / rw - overlay overlay rw\n"
                                                         "29 28 0:51 / /var/lib/o/merged rw - overlay overlay rw\n",
                                                         "");
    EXPECT_FALSE(container.OnPseudoFileSystem(makedev(0, 50)));
    EXPECT_TRUE(container.OnPseudoFileSystem(makedev(0, 51)));
    // The inner overlay has no letter and is passed over for being a pseudo file system, while the
    // overlay that holds the root is not.
    EXPECT_EQ(container.PassedOverNames("/var/lib/o", 28), std::vector<std::string_view>{"merged"});
}
