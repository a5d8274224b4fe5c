/*
 * Moves real files to the trash and checks where they land, which names they get and what their
 * info files record. XDG_DATA_HOME points into a temporary folder, so the home trash is made
 * there. Files on another mount are expected in a trash at the top of that mount instead, which is
 * tried on a loop-mounted disk. Whenever a move is refused, the file has to remain where it was.
 */
#include "platform/Trash.h"

#include "util/FileBytes.h"
#include "util/LoopMount.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

// Returns the Path value still percent-encoded. The whole text has to match, so an extra line or a
// missing date fails the calling test and prints the text; the result is then empty.
std::string PathKey(const fs::path& info)
{
    std::smatch m;
    // The match holds iterators into this string, so it has to stay alive until the value is
    // copied out.
    const std::string text = ReadFileBytes(info);
    EXPECT_TRUE(std::regex_match(text, m,
                                 std::regex("\\[Trash Info\\]\nPath=(.*)\n"
                                            "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << text;
    return m.size() > 1 ? m[1].str() : std::string();
}
} // namespace

TEST(Trash, HomeTrashKeepsOriginalPathsAndAvoidsNameClashes)
{
    qvtest::TempDir dir;
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    const auto first = dir.write("Fotos 2019/Bild ä.jpg", "one");
    // The same file name from another folder, to force a clash in the trash.
    const auto second = dir.write("other/Bild ä.jpg", "two");
    const auto third = dir.write("other/.profile", "three");

    ASSERT_TRUE(MoveToTrash(first.string()));
    ASSERT_TRUE(MoveToTrash(second.string()));
    ASSERT_TRUE(MoveToTrash(third.string()));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));

    const fs::path trash = dir.path() / "data/Trash";
    EXPECT_EQ(ReadFileBytes(trash / "files/Bild ä.jpg"), "one");
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(ReadFileBytes(trash / "files/Bild ä.2.jpg"), "two");
    EXPECT_EQ(ReadFileBytes(trash / "files/.profile"), "three");
    // The space becomes %20 and ä its two UTF-8 bytes, %C3%A4, while slashes stay. The temporary
    // folder's path is compared unencoded, so it must hold only characters that need no escape.
    EXPECT_EQ(PathKey(trash / "info/Bild ä.jpg.trashinfo"), dir.str() + "/Fotos%202019/Bild%20%C3%A4.jpg");
    EXPECT_EQ(PathKey(trash / "info/Bild ä.2.jpg.trashinfo"), dir.str() + "/other/Bild%20%C3%A4.jpg");
    struct stat st
    {
    };
    ASSERT_EQ(stat(trash.c_str(), &st), 0);
    // Only the owner may enter the trash, since it shows the names and contents of deleted files.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Trash, OnlyRegularFilesAndNeverDeletesOnFailure)
{
    qvtest::TempDir dir;
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    const auto folder = dir.mkdir("folder");
    dir.write("folder/keep.jpg", "x");
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // A folder, a pipe, a missing file and a relative path are each refused, and the folder keeps
    // its contents.
    EXPECT_FALSE(MoveToTrash(folder.string()));
    EXPECT_FALSE(MoveToTrash((dir.path() / "fifo").string()));
    EXPECT_FALSE(MoveToTrash((dir.path() / "missing.jpg").string()));
    EXPECT_FALSE(MoveToTrash("relative.jpg"));
    EXPECT_TRUE(fs::exists(dir.path() / "folder/keep.jpg"));

    // A link is trashed itself; its target stays.
    const auto target = dir.write("target.jpg", "t");
    fs::create_symlink(target, dir.path() / "link.jpg");
    ASSERT_TRUE(MoveToTrash((dir.path() / "link.jpg").string()));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "data/Trash/files/link.jpg"));

    // A trash that cannot be made: the file stays where it is.
    dir.write("blocked/Trash", "not a folder");
    // Set over the earlier value for the rest of the test. The regular file named Trash stands
    // where the trash folder would have to be made.
    qvtest::ScopedEnv blocked("XDG_DATA_HOME", (dir.path() / "blocked").string());
    const auto victim = dir.write("victim.jpg", "v");
    EXPECT_FALSE(MoveToTrash(victim.string()));
    EXPECT_EQ(ReadFileBytes(victim), "v");
}

TEST(Trash, LongNamesStillFit)
{
    qvtest::TempDir dir;
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    std::string name;
    for (int i = 0; i < 83; ++i)
        name += "图"; // 249 bytes
    // The name now has 253 bytes. With the 10 bytes of ".trashinfo" it would reach 263, beyond the
    // 255 that Linux file systems usually allow, so it has to be shortened.
    name += ".jpg";
    for (int i = 0; i < 2; ++i) {
        // Both rounds use the same name in different folders, so the second must also find a free
        // name within the limit.
        const auto p = dir.write("f" + std::to_string(i) + "/" + name, "x");
        ASSERT_TRUE(MoveToTrash(p.string()));
    }
    int infos = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "data/Trash/info")) {
        ++infos;
        EXPECT_LE(e.path().filename().string().size(), 255u);
        EXPECT_EQ(e.path().extension(), ".trashinfo");
    }
    // Two info files mean the shortened names did not overwrite each other.
    EXPECT_EQ(infos, 2);
}

TEST(Trash, FilesOnOtherMountsGoToTheirTopDirectory)
{
    qvtest::LoopMount disk("QVTRASH");
    if (!disk.Mounted())
        GTEST_SKIP() << "loop mounting is not permitted here";
    qvtest::TempDir dir;
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    const fs::path top = disk.MountPoint();
    const std::string uid = std::to_string(getuid());
    fs::create_directories(top / "sub dir");
    // Each temporary stream closes at the end of its statement, so the bytes are in the file
    // before it is moved.
    std::ofstream(top / "sub dir/a.jpg") << "a";
    std::ofstream(top / "b.jpg") << "b";
    std::ofstream(top / "c.jpg") << "c";

    // No shared .Trash: the user's own .Trash-$uid.
    ASSERT_TRUE(MoveToTrash((top / "sub dir/a.jpg").string()));
    EXPECT_EQ(ReadFileBytes(top / (".Trash-" + uid) / "files/a.jpg"), "a");
    // In a trash on its own mount the path is relative to the top folder, so it holds wherever the
    // disk is mounted next.
    EXPECT_EQ(PathKey(top / (".Trash-" + uid) / "info/a.jpg.trashinfo"), "sub%20dir/a.jpg");
    EXPECT_FALSE(fs::exists(dir.path() / "data/Trash/files/a.jpg"));

    // A shared .Trash without the sticky bit is not used.
    fs::create_directory(top / ".Trash");
    // chmod sets the exact mode; the mode of a newly made folder is cut by the umask.
    chmod((top / ".Trash").c_str(), 0777);
    ASSERT_TRUE(MoveToTrash((top / "b.jpg").string()));
    EXPECT_TRUE(fs::exists(top / (".Trash-" + uid) / "files/b.jpg"));

    // A sticky one is.
    chmod((top / ".Trash").c_str(), 01777);
    ASSERT_TRUE(MoveToTrash((top / "c.jpg").string()));
    // The shared trash holds one folder per user, named by the user id.
    EXPECT_EQ(ReadFileBytes(top / ".Trash" / uid / "files/c.jpg"), "c");
    EXPECT_EQ(PathKey(top / ".Trash" / uid / "info/c.jpg.trashinfo"), "c.jpg");
}
