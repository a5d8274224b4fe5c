/*
 * Checks the parser for version blocks on strings built in memory, then the reading of version
 * data and dates from files. A block is a run of NUL-terminated items: a tag, the product version,
 * the file version, then pairs of key and value up to an empty key. Files without a block must
 * give empty strings, not errors.
 */
#include "platform/VersionInfo.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using namespace qv;

namespace {
// Ends each item with a NUL, the last one too, so a final "" yields the empty key that closes the
// list.
std::string Block(std::initializer_list<std::string_view> items)
{
    std::string out;
    for (auto item : items) {
        out += item;
        out += '\0';
    }
    return out;
}
} // namespace

TEST(VersionBlock, ParsesFixedNumbersAndStrings)
{
    const auto block =
        ParseVersionBlock(Block({"QVVERSION1", "1.2.3.4", "5.6.7.8", "ProductName", "Q", "Empty", "", ""}));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->fixedProductVersion, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(block->fixedFileVersion, (std::array<std::uint16_t, 4>{5, 6, 7, 8}));
    // An empty value must not be taken for the end of the list, so the pair "Empty" counts.
    ASSERT_EQ(block->strings.size(), 2u);
    EXPECT_EQ(block->strings[1], (std::pair<std::string, std::string>{"Empty", ""}));

    // Refused in turn: another tag, three numbers instead of four, 70000 which exceeds the 16-bit
    // limit of 65535, a key without a value, a tag alone, and nothing.
    for (const std::string& bad :
         {Block({"QVVERSION2", "1.2.3.4", "1.2.3.4", ""}), Block({"QVVERSION1", "1.2.3", "1.2.3.4", ""}),
          Block({"QVVERSION1", "1.2.3.70000", "1.2.3.4", ""}), Block({"QVVERSION1", "1.2.3.4", "1.2.3.4", "key"}),
          std::string("QVVERSION1\0", 11), std::string()})
        EXPECT_FALSE(ParseVersionBlock(bad));
}

TEST(VersionInfo, FilesWithoutABlockHaveNone)
{
    qvtest::TempDir dir;
    const auto text = dir.write("notelf", "hello");
    // A valid start of an ELF file followed by 0xFF bytes, so the offsets in its header point far
    // past the end. The literal is split because E would be read as another digit of the hex
    // escape.
    const auto fakeElf = dir.write("fake", std::string("\x7f"
                                                       "ELF\x02\x01\x01",
                                                       7) +
                                               std::string(200, '\xff'));
    for (const std::string& path :
         {text.string(), fakeElf.string(), dir.str(), (dir.path() / "none").string(), std::string("/proc/self/exe")}) {
        VersionInfo info(path);
        EXPECT_FALSE(info.HasVersionInfo()) << path;
        EXPECT_EQ(info.GetString("ProductName"), "");
        EXPECT_EQ(info.ProductVersion(), "");
    }
    EXPECT_EQ(VersionInfo((dir.path() / "none").string()).FileDate(), 0.0);
}

TEST(VersionInfo, FileDateIsTheModificationTimeToTheSecond)
{
    qvtest::TempDir dir;
    const auto program = dir.write("program", "x");
    std::tm local{};
    local.tm_year = 2021 - 1900;
    // Months count from 0, so 2 is March, the 3 in the expected date.
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7; // an odd second stays as it is
    // Lets mktime decide whether daylight saving time applied on that day.
    local.tm_isdst = -1;
    // The first entry, the access time, is left alone; only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, program.c_str(), times, 0), 0);
    EXPECT_EQ(VersionInfo(program.string()).FileDate(), EncodeDateTime(2021, 3, 4, 5, 6, 7));
}
