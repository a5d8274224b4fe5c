#include "platform/AtomicFileWriter.h"
#include "platform/StreamErrors.h"
#include "util/FileBytes.h"
#include "util/FileSizeLimit.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

// The iterator passes over "." and ".." but returns dot-named files, so a forgotten temporary file
// raises the count. Subfolders count as one entry each.
std::size_t EntriesIn(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommitAndKeepsItsMode)
{
    qvtest::TempDriveC dir;
    const auto target = dir.write("list.twc", "old");
    // Mode 0640 is neither 0600 nor the 0644 of a common umask, so a replacement file that did not
    // take over the old mode shows up below.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        AtomicFileWriter writer("C:\\list.twc");
        writer.Write("new content", 11);
        EXPECT_EQ(ReadFileBytes(target), "old");
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        // Destroyed without Commit: what it wrote must vanish and the committed content must stay.
        AtomicFileWriter abandoned("C:\\list.twc");
        abandoned.Write("lost", 4);
    }
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

// A name differing only in case is another file on this disk: written beside the old one, never
// over it. Folders are still found as reading finds them.
TEST(AtomicFileWriter, WritesTheExactNameBesideItsCaseTwin)
{
    qvtest::TempDriveC dir;
    const auto twin = dir.write("logs/log.txt", "old");
    {
        AtomicFileWriter writer("C:\\logs\\LOG.TXT");
        writer.Write("new", 3);
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(twin), "old");
    EXPECT_EQ(ReadFileBytes(dir.path() / "logs/LOG.TXT"), "new");
    {
        // LOGS is matched to the existing folder logs, while Log.txt becomes a third file there,
        // beside log.txt and LOG.TXT.
        AtomicFileWriter writer("C:\\LOGS\\Log.txt");
        writer.Write("other", 5);
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(dir.path() / "logs/Log.txt"), "other");
    EXPECT_EQ(ReadFileBytes(twin), "old");
}

TEST(AtomicFileWriter, CreateErrorsNameTheGivenPath)
{
    qvtest::TempDriveC dir;
    const auto readOnly = dir.write("ro.qdb", "keep");
    // Renaming over a file needs write permission on its folder only, so the system would let a
    // rename replace this one; the refusal has to come from looking at the file itself.
    fs::permissions(readOnly, fs::perms::owner_read);
    const auto folder = dir.mkdir("sub");

    (void)folder;
    // In order: a read-only file, a folder without and with a closing backslash, a missing parent
    // folder, a drive that is not in the table, and no path. The constructor must throw, before
    // anything is written.
    for (const char* path : {"C:\\ro.qdb", "C:\\sub", "C:\\sub\\", "C:\\missing\\x.qdb", "Q:\\x.qdb", ""}) {
        try {
            AtomicFileWriter writer(path);
            ADD_FAILURE() << path;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), std::string("无法创建文件 ") + path);
        }
    }
    EXPECT_EQ(ReadFileBytes(readOnly), "keep");
}

TEST(AtomicFileWriter, FullDiskRaisesWriteErrorAndKeepsTheOldFile)
{
    qvtest::TempDriveC dir;
    const auto target = dir.write("db.qdb", "previous");
    const std::string big(1 << 20, 'x');
    {
        AtomicFileWriter writer("C:\\db.qdb");
        // 1 MiB is written against a limit of 64 KiB. The limit is declared after the writer and
        // so ends before it, which lets the writer clean up without the limit.
        qvtest::FileSizeLimit limit(64 * 1024);
        EXPECT_THROW(writer.Write(big.data(), big.size()), EWriteError);
    }
    EXPECT_EQ(ReadFileBytes(target), "previous");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFileWriter, WritesThroughASymlinkToItsTarget)
{
    qvtest::TempDriveC dir;
    const auto real = dir.write("real.ini", "a");
    fs::create_symlink(real, dir.path() / "link.ini");
    AtomicFileWriter writer("C:\\link.ini");
    writer.Write("b", 1);
    writer.Commit();
    // A rename onto the link's own name would leave a regular file here, with real.ini still
    // holding "a".
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
    EXPECT_EQ(ReadFileBytes(real), "b");
}

// Only the names this writer gives its temporary files, for the same target, are taken as left
// behind by a killed save.
TEST(AtomicFileWriter, CommitRemovesOnlyTheTargetsOwnLeftoverFiles)
{
    qvtest::TempDriveC dir;
    dir.write("list.twc", "old");
    // Each name misses the pattern in one way: capital hex digits, seven digits instead of eight,
    // a trailing tilde, another target, no leading dot, no hex number.
    const std::vector<std::string> kept = {".list.twc.0BADF00D.tmp",  ".list.twc.0badf00.tmp",
                                           ".list.twc.0badf00d.tmp~", ".other.twc.0badf00d.tmp",
                                           "list.twc.0badf00d.tmp",   ".list.twc.notes.tmp"};
    for (const std::string& name : kept)
        dir.write(name, "someone else's");
    dir.write(".list.twc.0badf00d.tmp", "left by a killed save");
    {
        AtomicFileWriter writer("C:\\list.twc");
        writer.Write("new", 3);
        writer.Commit();
    }
    EXPECT_FALSE(fs::exists(dir.path() / ".list.twc.0badf00d.tmp"));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_EQ(ReadFileBytes(dir.path() / "list.twc"), "new");
}
