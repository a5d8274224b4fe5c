/*
 * Checks the reading, editing and saving of INI files. Most tests load text with SetText, change
 * it through the section and key calls and compare GetText, which shows order, spelling and line
 * ends at once; they save nothing, so their Q: path is only a name. The last test goes through
 * real files on a temporary C: drive.
 */
#include "platform/IniFile.h"
#include "util/FileBytes.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

TEST(IniFile, NamesFoldAsciiOnlyAndOrderIsKept)
{
    IniFile ini("Q:\\x.ini");
    // Blanks around keys and values are dropped, and so are the quotes around a value.
    ini.SetText("[CurrentDatabases]\ndbcount=2\nDB_1 = b path \n db_0=a\n[Zeta]\nk=\"quoted\"\n[ÄÖ]\nk=1\n");
    EXPECT_EQ(ini.ReadString("currentdatabases", "db_0", "-"), "a");
    EXPECT_EQ(ini.ReadString("CURRENTDATABASES", "db_1", "-"), "b path");
    EXPECT_EQ(ini.ReadString("Zeta", "K", "-"), "quoted");
    EXPECT_EQ(ini.ReadString("äö", "k", "-"), "-") << "no folding outside ASCII";
    EXPECT_EQ(ini.ReadSection("currentDatabases"), (std::vector<std::string>{"dbcount", "DB_1", "db_0"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"CurrentDatabases", "Zeta", "ÄÖ"}));

    // Changes the value in place: the key keeps its first spelling, k, and the value is written
    // without quotes. A new section goes to the end.
    ini.WriteString("zeta", "K", "v2");
    ini.WriteString("New", "a", "1");
    ini.EraseSection("currentdatabases");
    EXPECT_EQ(ini.GetText(), "[Zeta]\r\nk=v2\r\n\r\n[ÄÖ]\r\nk=1\r\n\r\n[New]\r\na=1\r\n");
}

// A lone CR ends a line on reading as it does on writing, so a value holding one cannot name
// one file when loaded and another once saved.
TEST(IniFile, EveryLineEndEndsALine)
{
    IniFile ini("Q:\\x.ini");
    ini.SetText("[S]\rdb_0=C:\\bad.qdb\rC:\\..\\good.qdb\r\nk=1\n\rK=2\r\r[T]\r\nx=3");
    EXPECT_EQ(ini.ReadString("S", "db_0", "-"), "C:\\bad.qdb");
    // The piece after the lone CR has no equals sign, so it is no key, and the second K is not
    // listed again.
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"db_0", "k"}));
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1) << "the first of two equal keys wins";
    EXPECT_EQ(ini.ReadInteger("T", "x", 0), 3);
    IniFile again("Q:\\x.ini");
    again.SetText(ini.GetText());
    EXPECT_EQ(again.GetText(), ini.GetText());
}

// Sections and keys are found by name after others were erased before them, and a repeated
// section gathers into the first.
TEST(IniFile, LookupsHoldAfterErasing)
{
    IniFile ini("Q:\\x.ini");
    ini.SetText("[A]\na=1\nb=2\nc=3\n[B]\nx=1\n[C]\ny=2\n[b]\nz=3\n");
    // Section and key are both given in the other case, so erasing has to fold as reading does.
    ini.DeleteKey("a", "A");
    EXPECT_FALSE(ini.ValueExists("A", "a"));
    EXPECT_EQ(ini.ReadString("A", "C", "-"), "3");
    ini.WriteString("A", "a", "4");
    // A key written again after its deletion goes to the end, not to its old place.
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"b", "c", "a"}));
    // Takes the keys gathered from both [B] and [b]; the section written anew below holds only n.
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ini.ReadString("c", "Y", "-"), "2");
    ini.WriteString("B", "n", "5");
    EXPECT_EQ(ini.GetText(), "[A]\r\nb=2\r\nc=3\r\na=4\r\n\r\n[C]\r\ny=2\r\n\r\n[B]\r\nn=5\r\n");
}

// Text that is not a whole number gives the default, 99 here, with no partial reading of 12abc.
// Decimals must fit an int, while hexadecimal may fill 32 bits and wraps to negative: $FFFFFFFF is
// -1, and one digit more gives the default.
TEST(IniFile, IntegersAsTheProfileFunctionsReadThem)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {{"2", 2},
                          {"0x02", 2},
                          {"0X1f", 31},
                          {"$10", 16},
                          {"-5", -5},
                          {"+7", 7},
                          {"abc", 99},
                          {"", 99},
                          {"12abc", 99},
                          {"0x", 99},
                          {"2147483647", 2147483647},
                          {"2147483648", 99},
                          {"-2147483648", -2147483647 - 1},
                          {"$FFFFFFFF", -1},
                          {"0x100000000", 99}};
    for (const Case& c : cases) {
        IniFile ini("Q:\\x.ini");
        ini.WriteString("S", "n", c.text);
        EXPECT_EQ(ini.ReadInteger("s", "N", 99), c.expected) << c.text;
    }
}

TEST(IniFile, LineBreaksInValuesCannotAddKeys)
{
    IniFile ini("Q:\\x.ini");
    // The value is cut at its first line break; written whole, its second half would load as a
    // dbcount key.
    ini.WriteString("S", "db_0", "C:\\a.qdb\r\ndbcount=99");
    EXPECT_EQ(ini.GetText(), "[S]\r\ndb_0=C:\\a.qdb\r\n");
}

TEST(IniFile, SavesAtomicallyAndReloads)
{
    qvtest::TempDriveC dir;
    const auto path = dir.path() / "default.twc";
    // A file that does not exist loads as an empty one, without an exception.
    IniFile missing("C:\\default.twc");
    EXPECT_TRUE(missing.ReadSections().empty());
    missing.WriteInteger("CurrentDatabases", "dbcount", 1);
    missing.WriteString("CurrentDatabases", "db_0", "C:\\数据\\a.qdb");
    missing.UpdateFile();
    EXPECT_EQ(ReadFileBytes(path), "[CurrentDatabases]\r\ndbcount=1\r\ndb_0=C:\\数据\\a.qdb\r\n");
    IniFile again("c:\\DEFAULT.twc");
    EXPECT_EQ(again.ReadString("CurrentDatabases", "db_0", ""), "C:\\数据\\a.qdb");

    // The folder stays writable, as the twin saved below shows, so the refusal comes from the
    // file's own mode.
    fs::permissions(path, fs::perms::owner_read);
    try {
        missing.UpdateFile();
        FAIL();
    } catch (const EIniFileException& e) {
        EXPECT_STREQ(e.what(), "无法写入到 C:\\default.twc");
    }
    // Read through folding, but written under its own name: a twin beside the read-only file.
    again.UpdateFile();
    EXPECT_EQ(ReadFileBytes(dir.path() / "DEFAULT.twc"), ReadFileBytes(path));
}
