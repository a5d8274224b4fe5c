/*
 * Checks file checksums, volume information, path helpers and deletion, all called with
 * Windows-style paths. A fake drive table maps the drive letters to temporary folders, so each
 * test can prepare files through the host path and then reach them as C:\\name. Checksums are
 * compared with a known value, with a one-piece calculation and with a bit-by-bit one. Deletion is
 * checked by looking at the host folders and at a trash placed inside the temporary C: drive.
 */
#include "support/Gfilefun.h"

#include "platform/DriveTable.h"
#include "platform/MessageBox.h"
#include "platform/StreamErrors.h"

#include "util/FakeDrive.h"
#include "util/MessageRecorder.h"
#include "util/OrdinaryUser.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {

// The drives of these tests also report a file system and a serial number.
DriveEntry Drive(char letter, std::string root, int type, std::string label = {}, bool present = true)
{
    DriveEntry d = qvtest::Drive(letter, std::move(root), type, std::move(label), present);
    // The volume test expects exactly these two values from every drive that is ready.
    d.fileSystem = "testfs";
    d.serial = 0x1234ABCD;
    return d;
}
} // namespace

// Gives each test a fixed drive C:, a network drive N: that also answers to \\\\nas\\photos, and a
// drive E: without a medium. Other letters are unknown unless a test sets up its own table.
class GfilefunTest : public ::testing::Test
{
  protected:
    qvtest::TempDir c;
    qvtest::TempDir share;
    // Declared after the folders, so it is destroyed first and the table never outlives the
    // folders it points to.
    std::unique_ptr<FakeDriveTableScope> fake;

    void SetUp() override
    {
        DriveEntry net = Drive('N', share.str(), DRIVE_REMOTE, "nas");
        net.uncShare = "\\\\nas\\photos";
        fake = std::make_unique<FakeDriveTableScope>(std::vector<DriveEntry>{
            Drive('C', c.str(), DRIVE_FIXED), Drive('E', "/nonexistent", DRIVE_CDROM, "", false), net});
    }
};

TEST_F(GfilefunTest, CrcOfKnownContents)
{
    EXPECT_EQ(StartCRC32(), 0xFFFFFFFFu);
    EXPECT_EQ(FinishCRC32(UpdateCRC32("123456789", StartCRC32(), 9)), 0xCBF43926u);
    // The running value is carried from one piece to the next, so cutting the data must not change
    // the result.
    EXPECT_EQ(FinishCRC32(UpdateCRC32("6789", UpdateCRC32("12345", StartCRC32(), 5), 4)), 0xCBF43926u);

    c.write("check.txt", "123456789");
    c.write("empty.txt", "");
    c.mkdir("folder");
    ASSERT_EQ(mkfifo((c.path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(FileCRC32("C:\\check.txt"), 0xCBF43926u);
    // Reading finds a name whatever its case; deletion, tested below, does not.
    EXPECT_EQ(FileCRC32("c:\\CHECK.TXT"), 0xCBF43926u);
    // An empty file also gives 0, so a caller cannot tell it from a missing one by the result.
    EXPECT_EQ(FileCRC32("C:\\empty.txt"), 0u);
    EXPECT_EQ(FileCRC32("C:\\missing.txt"), 0u);
    EXPECT_EQ(FileCRC32("C:\\folder"), 0u);
    EXPECT_EQ(FileCRC32("C:\\fifo"), 0u); // never opened, so never waits for a writer
    EXPECT_EQ(FileCRC32("E:\\disc.txt"), 0u);
}

TEST_F(GfilefunTest, CrcOfLargeFileEqualsOnePieceCrc)
{
    // 3158073 bytes, an odd number, so reading in pieces of any even size ends with a partial
    // piece.
    std::string content(3 * (1 << 20) + 12345, '\0');
    std::uint32_t x = 1;
    for (char& ch : content) {
        // Unsigned overflow wraps, so the content is the same in every run. The top byte is used
        // because the low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 24);
    }
    c.write("big.bin", content);
    EXPECT_EQ(FileCRC32("C:\\big.bin"), FinishCRC32(UpdateCRC32(content.data(), StartCRC32(), content.size())));

    // The variant that keeps the content gives the same CRC and every byte.
    std::vector<std::uint8_t> kept;
    // The limit is inclusive: a file of exactly that size is kept.
    EXPECT_EQ(FileCRC32("C:\\big.bin", kept, content.size()), FileCRC32("C:\\big.bin"));
    // Compared as a plain condition, so a failure does not print megabytes.
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == content);
    // The buffer still holds the big file here, so this shows that a failed call empties it.
    EXPECT_EQ(FileCRC32("C:\\missing.txt", kept, 100), 0u);
    EXPECT_TRUE(kept.empty());

    // A file beyond the limit gives the same CRC and keeps nothing.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1} << 20, content.size() - 1}) {
        // Filled beforehand, so an empty buffer afterwards proves that the call cleared it.
        kept.assign(3, 1);
        EXPECT_EQ(FileCRC32("C:\\big.bin", kept, limit), FileCRC32("C:\\big.bin")) << limit;
        EXPECT_TRUE(kept.empty()) << limit;
    }
}

TEST_F(GfilefunTest, CrcOfFileLongerThanItsStatedSize)
{
    // /proc files state the size 0 and hold more: the content is kept only within the limit.
    FakeDriveTableScope proc({Drive('P', "/proc/self", DRIVE_FIXED)});
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The limit of 4 below has to be smaller than the content to have an effect.
    ASSERT_GT(cmdline.size(), 4u);
    const std::uint32_t expected = FinishCRC32(UpdateCRC32(cmdline.data(), StartCRC32(), cmdline.size()));
    EXPECT_EQ(FileCRC32("P:\\cmdline"), expected);
    std::vector<std::uint8_t> kept;
    // The stated size of 0 would pass the limit, so the limit has to be applied to the bytes
    // actually read, and the CRC must still cover all of them.
    EXPECT_EQ(FileCRC32("P:\\cmdline", kept, 4), expected);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(FileCRC32("P:\\cmdline", kept, cmdline.size()), expected);
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == cmdline);
}

TEST(UpdateCRC32, RunningValueMatchesBitwiseDefinition)
{
    // The register shifted one bit at a time, as the polynomial defines it.
    const auto bitwise = [](const std::uint8_t* p, std::uint32_t crc, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // The register is bit-reversed: bits leave at the low end, so each new byte enters
            // there.
            crc ^= p[i];
            // A 1 leaving the register mixes in the polynomial: 1 becomes 0xEDB88320, while 2 just
            // becomes 1.
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc;
    };
    // Enough for the largest offset and length together, 7 + 65536 = 65543 bytes.
    std::vector<std::uint8_t> data(70000);
    std::uint32_t x = 7;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 23);
    }
    // Any start value must work, because the running value of a split calculation can be anything.
    // Odd offsets give unaligned data, and the lengths run from single bytes to large blocks.
    for (const std::uint32_t start : {0xFFFFFFFFu, 0u, 0x12345678u})
        for (const std::size_t offset : {0u, 1u, 3u, 7u})
            for (const std::size_t n : {1u, 2u, 15u, 64u, 1000u, 65536u})
                EXPECT_EQ(UpdateCRC32(data.data() + offset, start, n), bitwise(data.data() + offset, start, n))
                    << start << " " << offset << " " << n;
}

// A CRC of only the bytes read so far would look like a valid result, so the error has to reach
// the caller in both variants.
TEST_F(GfilefunTest, CrcReadErrorRaisesInsteadOfPartialCrc)
{
    // /proc/self/mem is a regular file whose first page cannot be read.
    FakeDriveTableScope proc({Drive('P', "/proc/self", DRIVE_FIXED)});
    EXPECT_THROW(FileCRC32("P:\\mem"), EReadError);
    std::vector<std::uint8_t> kept;
    EXPECT_THROW(FileCRC32("P:\\mem", kept, 1 << 20), EReadError);
}

TEST_F(GfilefunTest, CrcOfUnopenableFileRaisesOpenError)
{
    const auto p = c.write("locked.txt", "x");
    chmod(p.c_str(), 0);
    // The superuser opens every file: the ordinary user it switches to (keeping the superuser's
    // group) may only list the folder.
    fs::permissions(c.path(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    qvtest::OrdinaryUser user;
    ASSERT_TRUE(user.Ready());
    // Caught by hand because the message is checked as well as the type.
    try {
        FileCRC32("C:\\locked.txt");
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        // The message names the path as the caller gave it, not the host path.
        EXPECT_STREQ(e.what(), "无法打开文件 C:\\locked.txt");
    }
}

TEST_F(GfilefunTest, VolumeInfoOfDrivesAndShares)
{
    const struct
    {
        const char* path;
        bool ok;
        const char* label;
        int type;
    } cases[] = {
        {"C:\\Photos\\a.jpg", true, "", DRIVE_FIXED},
        {"c:", true, "", DRIVE_FIXED},
        {"\\\\NAS\\Photos\\2019\\a.jpg", true, "nas", DRIVE_REMOTE},
        {"\\\\nas\\photos", true, "nas", DRIVE_REMOTE},
        {"\\\\nas\\other\\a.jpg", false, "", DRIVE_NO_ROOT_DIR},
        {"E:\\x", false, "", DRIVE_CDROM}, // no medium: the type all the same
        {"F:\\x", false, "", DRIVE_NO_ROOT_DIR},
        {"Photos\\a.jpg", false, "", DRIVE_NO_ROOT_DIR},
    };
    for (const auto& t : cases) {
        // All four outputs start with wrong values, so a call that fails without resetting them is
        // noticed.
        std::string label = "old";
        std::string fileSystem = "old";
        std::uint32_t serial = 7;
        int type = -1;
        EXPECT_EQ(GetVolumeInfo(t.path, label, fileSystem, serial, type), t.ok) << t.path;
        EXPECT_EQ(label, t.label) << t.path;
        EXPECT_EQ(type, t.type) << t.path;
        EXPECT_EQ(fileSystem, t.ok ? "testfs" : "") << t.path;
        EXPECT_EQ(serial, t.ok ? 0x1234ABCDu : 0u) << t.path;
    }
}

TEST(Gfilefun, PathHelpers)
{
    const struct
    {
        const char* path;
        const char* base;
    } bases[] = {
        {"photo.jpg", "photo"},
        {"a.b.c", "a.b"},
        {"C:\\x\\name.", "name"},
        {"C:\\x\\.profile", ""},
        {"C:\\my.folder\\readme", "readme"},
        {"C:photo.jpg", "photo"},
        {"\\\\srv\\share\\IMG_0001.JPG", "IMG_0001"},
        {"", ""},
    };
    // Only the last dot of the last path part counts: "a.b.c" gives "a.b", the dot in "my.folder"
    // is ignored, and ".profile" is all extension, which leaves nothing.
    for (const auto& t : bases)
        EXPECT_EQ(ExtractFileBaseName(t.path), t.base) << t.path;

    const struct
    {
        const char* path;
        const char* withBackslash;
    } slashes[] = {
        {"", ""},
        {"C:", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:\\Photos", "C:\\Photos\\"},
        {"\\\\srv\\share", "\\\\srv\\share\\"},
        {"\xE8\xA1\xA8", "\xE8\xA1\xA8\\"},
    };
    // An empty path stays empty, since a lone backslash would turn it into the root folder. A path
    // that already ends in one gets no second.
    for (const auto& t : slashes)
        EXPECT_EQ(AddBackslash(t.path), t.withBackslash) << t.path;
}

TEST_F(GfilefunTest, DeletesToTrashAndForGood)
{
    qvtest::ScopedEnv data("XDG_DATA_HOME", (c.path() / "data").string());
    c.write("Photos/a.jpg", "a");
    c.write("Photos/b.jpg", "b");
    c.write("Photos/c.jpg", "c");
    c.write("Photos/sub/keep.jpg", "k");

    // The last two arguments turn on the question and the trash; here the files go to the trash
    // without asking.
    EXPECT_TRUE(ShellDeleteFiles({"C:\\Photos\\a.jpg", "C:\\Photos\\b.jpg"}, nullptr, false, true));
    EXPECT_FALSE(fs::exists(c.path() / "Photos/a.jpg"));
    EXPECT_TRUE(fs::exists(c.path() / "data/Trash/files/a.jpg"));
    EXPECT_TRUE(fs::exists(c.path() / "data/Trash/files/b.jpg"));

    // A folder in the list is never deleted; the files around it are.
    EXPECT_FALSE(ShellDeleteFiles({"C:\\Photos\\sub", "C:\\Photos\\c.jpg"}, nullptr, false, false));
    EXPECT_TRUE(fs::exists(c.path() / "Photos/sub/keep.jpg"));
    EXPECT_FALSE(fs::exists(c.path() / "Photos/c.jpg"));
    // With the trash turned off the file must not turn up there either.
    EXPECT_FALSE(fs::exists(c.path() / "data/Trash/files/c.jpg"));

    EXPECT_FALSE(ShellDeleteFile("C:\\Photos\\c.jpg", nullptr, false, false));
    EXPECT_FALSE(ShellDeleteFile("E:\\disc.jpg", nullptr, false, true));
    // The explicit length carries the string past its inner NUL. Cut off at that NUL, it would
    // name keep.jpg, which must survive.
    EXPECT_FALSE(ShellDeleteFile(std::string("C:\\Photos\\sub\\keep.jpg\0C:\\x", 28), nullptr, false, false));
    EXPECT_TRUE(fs::exists(c.path() / "Photos/sub/keep.jpg"));
}

// On a case-sensitive disk a name differing in case is another file, and a link stands for a
// file nobody chose here: neither is deleted in place of the name given, to the trash or not.
TEST_F(GfilefunTest, DeletesTheExactNameAndOnlyARegularFile)
{
    qvtest::ScopedEnv data("XDG_DATA_HOME", (c.path() / "data").string());
    c.write("Photos/Photo.jpg", "twin");
    c.write("Outside/target.jpg", "t");
    fs::create_symlink("../Outside/target.jpg", c.path() / "Photos/link.jpg");
    for (const bool recycle : {true, false}) {
        EXPECT_FALSE(ShellDeleteFile("C:\\Photos\\photo.jpg", nullptr, false, recycle));
        // The folder names have to match in case as well, not just the file name.
        EXPECT_FALSE(ShellDeleteFile("C:\\photos\\Photo.jpg", nullptr, false, recycle));
        EXPECT_FALSE(ShellDeleteFile("C:\\Photos\\link.jpg", nullptr, false, recycle));
        EXPECT_TRUE(fs::exists(c.path() / "Photos/Photo.jpg"));
        EXPECT_TRUE(fs::is_symlink(c.path() / "Photos/link.jpg"));
        EXPECT_TRUE(fs::exists(c.path() / "Outside/target.jpg"));
    }
    // Even the recycling round left nothing behind, not so much as the trash's files folder.
    EXPECT_FALSE(fs::exists(c.path() / "data/Trash/files"));
}

TEST_F(GfilefunTest, ConfirmationAsksFirst)
{
    c.write("a.jpg", "a");
    qvtest::MessageRecorder asked;
    asked.answer = mrNo;
    // A refusal counts as not deleted, so the caller gets false.
    EXPECT_FALSE(ShellDeleteFile("C:\\a.jpg", nullptr, true, false));
    EXPECT_TRUE(fs::exists(c.path() / "a.jpg"));
    asked.answer = mrYes;
    EXPECT_TRUE(ShellDeleteFile("C:\\a.jpg", nullptr, true, false));
    EXPECT_FALSE(fs::exists(c.path() / "a.jpg"));
    // An empty list succeeds, as there is nothing that could fail.
    EXPECT_TRUE(ShellDeleteFiles({}, nullptr, false, false));
    // One box for each of the two calls that asked for confirmation, and none for the empty list.
    ASSERT_EQ(asked.boxes.size(), 2u);
    EXPECT_EQ(asked.boxes[0].type, MsgDlgType::Confirmation);
    EXPECT_EQ(asked.boxes[0].buttons, static_cast<unsigned>(mbYes | mbNo));
}
