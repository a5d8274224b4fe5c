#include "platform/DirectoryList.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"
#include "platform/SetAside.h"
#include "platform/StreamErrors.h"

#include "util/FakeDrive.h"
#include "util/FileBytes.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// Sets access and modification time to the same whole second. A failing ASSERT returns from this
// helper only, so the calling test goes on.
void SetModificationTime(const std::filesystem::path& p, std::time_t t)
{
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// content.
std::vector<std::string> Names(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

} // namespace

class DirectoryListTest : public ::testing::Test
{
  protected:
    qvtest::TempDir c;
    // Declared after the folder, so it is destroyed first and the drive table never outlives the
    // folder it points to.
    std::unique_ptr<FakeDriveTableScope> fake;

    void SetUp() override
    {
        fake = std::make_unique<FakeDriveTableScope>(std::vector<DriveEntry>{qvtest::Drive('C', c.str(), DRIVE_FIXED)});
    }
};

TEST_F(DirectoryListTest, ListsFilesAndFoldersInStableOrder)
{
    c.write("Pics/b.jpg", "bb");
    c.write("Pics/A.jpg", "a");
    c.write("Pics/a.JPG", "aa");
    c.write("Pics/.hidden", "");
    c.mkdir("Pics/sub");
    c.write("Pics/back\\slash.jpg", "x");
    c.write("Pics/tab\tname.jpg", "x");
    ASSERT_EQ(mkfifo((c.path() / "Pics/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere", c.path() / "Pics/broken");
    std::filesystem::create_symlink("b.jpg", c.path() / "Pics/link.jpg");

    const auto entries = ListDirectory("c:\\pics");
    ASSERT_TRUE(entries);
    // Four of the entries made above are left out: the name with a backslash, which would read as
    // a path separator, the name with a tab, the FIFO and the broken link.
    EXPECT_EQ(Names(*entries),
              (std::vector<std::string>{".", "..", ".hidden", "A.jpg", "a.JPG", "b.jpg", "link.jpg", "sub"}));
    const auto& e = *entries;
    EXPECT_EQ(e[0].attributes & faDirectory, faDirectory);
    // The leading dot gives faHidden. The comparison is exact, so any further flag would fail it.
    EXPECT_EQ(e[2].attributes, static_cast<std::uint32_t>(faArchive | faHidden));
    EXPECT_EQ(e[3].attributes, static_cast<std::uint32_t>(faArchive));
    EXPECT_EQ(e[4].size, 2);
    EXPECT_EQ(e[6].size, 2); // the link's target
    // The link is followed for its size and id, which therefore equal those of b.jpg; only the
    // link flag tells the two apart.
    EXPECT_EQ(e[6].id, e[5].id);
    EXPECT_TRUE(e[6].link);
    EXPECT_FALSE(e[5].link);
    EXPECT_EQ(e[7].attributes, static_cast<std::uint32_t>(faDirectory));
    EXPECT_EQ(e[7].size, 0);
}

TEST_F(DirectoryListTest, RootListsNoDotsAndMissingFolderNothing)
{
    const auto root = ListDirectory("C:\\");
    // An empty root is a valid listing without entries, not a failure, so callers must test for
    // the value before they look at the size.
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->empty()); // an empty drive yields no first entry
    c.mkdir("empty");
    EXPECT_EQ(Names(*ListDirectory("C:\\empty\\")), (std::vector<std::string>{".", ".."}));
    EXPECT_FALSE(ListDirectory("C:\\missing"));
    EXPECT_FALSE(ListDirectory("D:\\"));
    c.write("file.jpg", "x");
    EXPECT_FALSE(ListDirectory("C:\\file.jpg"));
}

TEST_F(DirectoryListTest, DatesAreLocalWithEvenSecondsForAnyYear)
{
    const char* oldTz = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer hold the old text after
    // setenv.
    const std::optional<std::string> savedTz = oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
    ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
    tzset();
    // Odd seconds go down to the even one: 1700000003 is 22:13:23 and becomes 22:13:22. The last
    // two cases lie on and before 1899-12-30, the day zero of TDateTime, where the time of day
    // must still count forward from midnight.
    const struct
    {
        std::time_t unix;
        TDateTime expected;
    } cases[] = {
        {0, EncodeDateTime(1970, 1, 1, 0, 0, 0)},
        {1, EncodeDateTime(1970, 1, 1, 0, 0, 0)},
        {1700000003, EncodeDateTime(2023, 11, 14, 22, 13, 22)},
        {-315619199, EncodeDateTime(1960, 1, 1, 0, 0, 0)}, // before 1980, still a date
        {-2209161599, EncodeDateTime(1899, 12, 30, 0, 0, 0)},
        {-2209161600 - 86400 + 21601, EncodeDateTime(1899, 12, 29, 6, 0, 0)},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FileDateFromUnix(t.unix), t.expected) << t.unix;

    const auto p = c.write("old.jpg", "x");
    SetModificationTime(p, -315619199);
    // The root has no dot entries, so the first entry is old.jpg.
    EXPECT_EQ((*ListDirectory("C:\\"))[0].date, EncodeDateTime(1960, 1, 1, 0, 0, 0));
    EXPECT_TRUE(FileExists("C:\\old.jpg"));
    // The time zone belongs to the whole process, so later tests would see UTC without this. A
    // variable that was not set is removed again rather than set to an empty text.
    if (savedTz)
        setenv("TZ", savedTz->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(DirectoryListTest, SizeKeepsTheLow32BitsAsSigned)
{
    const auto big = c.write("big.bin", "");
    // Sparse: 4 GiB + 5 and 3 GiB take no space.
    ASSERT_EQ(truncate(big.c_str(), (std::int64_t{4} << 30) + 5), 0);
    const auto three = c.write("three.bin", "");
    ASSERT_EQ(truncate(three.c_str(), std::int64_t{3} << 30), 0);
    const auto entries = *ListDirectory("C:\\");
    // 4 GiB + 5 has only the 5 in its low 32 bits.
    EXPECT_EQ(entries[0].size, 5);
    // 3 GiB is 3221225472; read as a signed 32-bit number it is 3221225472 - 4294967296 =
    // -1073741824.
    EXPECT_EQ(entries[1].size, -(std::int32_t{1} << 30));
}

TEST_F(DirectoryListTest, ExistenceTests)
{
    c.write("Photos/a.jpg", "x");
    ASSERT_EQ(mkfifo((c.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("Photos", c.path() / "link");
    // A path can be neither file nor folder: the FIFO exists on the host, yet both tests must deny
    // it.
    const struct
    {
        const char* path;
        bool file;
        bool dir;
    } cases[] = {
        {"C:\\Photos\\a.jpg", true, false},
        {"C:\\PHOTOS\\A.JPG", true, false},
        {"C:\\Photos", false, true},
        {"C:\\Photos\\", false, true},
        {"C:\\", false, true},
        {"C:\\fifo", false, false},
        {"C:\\link\\a.jpg", true, false},
        {"C:\\missing", false, false},
        {"D:\\", false, false},
        {"", false, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(FileExists(t.path), t.file) << t.path;
        EXPECT_EQ(DirectoryExists(t.path), t.dir) << t.path;
    }
    // Identity belongs to the folder and not to its spelling, so a link and a name in other case
    // lead to the same id.
    FileId viaLink;
    FileId direct;
    ASSERT_TRUE(DirectoryIdentity("C:\\link", viaLink));
    ASSERT_TRUE(DirectoryIdentity("C:\\photos", direct));
    EXPECT_EQ(viaLink, direct);
    EXPECT_FALSE(DirectoryIdentity("C:\\Photos\\a.jpg", direct));
}

TEST_F(DirectoryListTest, InputFileOpensOnlyRegularFiles)
{
    c.write("Photos/a.jpg", "hello");
    InputFile f("C:\\photos\\A.JPG");
    EXPECT_EQ(f.Size(), 5);
    char buf[16];
    // Asking for 16 bytes of a 5-byte file gives the 5 there are; the next read gives 0, which
    // marks the end and is no error.
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    // The offset counts from the start of the file, so the two bytes read next are "el".
    f.Seek(1);
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "el");

    // Opening a FIFO for reading in the ordinary way waits for a writer, so an attempt to open it
    // like a file could hang the test.
    ASSERT_EQ(mkfifo((c.path() / "fifo").c_str(), 0600), 0);
    for (const char* bad : {"C:\\Photos", "C:\\fifo", "C:\\missing.jpg", "Q:\\a.jpg"}) {
        try {
            InputFile g(bad);
            ADD_FAILURE() << bad << " opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("无法打开文件 ") + bad);
        }
    }
}

// A deletion killed half way left files set aside: the listing puts each back under its name, or
// beside it when the name was taken since (and says where), and never lists a set-aside name.
// One whose deletion still runs (its folder locked) is left alone.
TEST_F(DirectoryListTest, WhatAStoppedDeletionSetAsideGoesBackAndIsListed)
{
    // Set-aside files come in two forms: under their own name in a folder ending in a number, or
    // as a single file with the name after that number.
    c.write("Pics/.qv-deleting-0123456789abcdef-7/a.jpg", "a");
    c.write("Pics/.qv-deleting-0123456789abcdef-7/b.jpg", "old b");
    c.write("Pics/b.jpg", "new b");
    // No original name can be read from this one, so it comes back as its own name without the
    // leading dot.
    c.write("Pics/.qv-deleting-4242-0", "unknown name");
    c.write("Pics/.qv-deleting-0123456789abcdef-3-d.jpg", "d");
    c.write("Pics/.qv-deleting-0123456789abcdef-4-e.jpg", "old e");
    c.write("Pics/e.jpg", "new e");
    c.write("Pics/.qv-deleting-fedcba9876543210-1/c.jpg", "c");
    c.write("Pics/.qv-deleting-later.jpg", "a name of the user's");
    // This lock plays the deletion that still runs. flock locks belong to the open file, so one
    // taken here also stops a second open of the folder within the same process.
    const int live = open((c.path() / "Pics/.qv-deleting-fedcba9876543210-1").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    std::vector<std::string> reported;
    SetPutBackReport([&](const std::string& hostPath) { reported.push_back(hostPath); });

    const auto listing = ListDirectory("C:\\Pics");
    // The callback holds a reference to a local vector and must be removed before the test ends.
    SetPutBackReport(nullptr);
    close(live);

    ASSERT_TRUE(listing);
    // c.jpg is missing because its folder is locked. a.jpg and d.jpg have their names back, while
    // b.jpg and e.jpg were taken and the old files stand beside the new ones.
    EXPECT_EQ(Names(*listing),
              (std::vector<std::string>{".", "..", ".qv-deleting-later.jpg", "a.jpg", "b (未删除).jpg", "b.jpg",
                                        "d.jpg", "e (未删除).jpg", "e.jpg", "qv-deleting-4242-0"}));
    EXPECT_EQ(qvtest::ReadFileBytes(c.path() / "Pics/e (未删除).jpg"), "old e");
    EXPECT_EQ(qvtest::ReadFileBytes(c.path() / "Pics/b (未删除).jpg"), "old b");
    EXPECT_EQ(qvtest::ReadFileBytes(c.path() / "Pics/b.jpg"), "new b");
    EXPECT_FALSE(std::filesystem::exists(c.path() / "Pics/.qv-deleting-0123456789abcdef-7"));
    EXPECT_TRUE(std::filesystem::exists(c.path() / "Pics/.qv-deleting-fedcba9876543210-1/c.jpg"));
    const std::string pics = std::filesystem::canonical(c.path() / "Pics").string();
    // Sorted so that the test does not depend on the order in which files were put back.
    std::sort(reported.begin(), reported.end());
    // Only files that ended up under another name are reported; a.jpg and d.jpg are not.
    EXPECT_EQ(reported, (std::vector<std::string>{pics + "/b (未删除).jpg", pics + "/e (未删除).jpg",
                                                  pics + "/qv-deleting-4242-0"}));
}
