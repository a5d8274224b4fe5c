/*
 * Checks how TTWCatalogManager loads its list of integers when constructed and writes it back when
 * destroyed, using a file on a temporary drive C. A test plants a compressed file, constructs a
 * manager, and compares the list or the exception with what is expected. It then inflates the file
 * again to see what was written. Damaged content is reported and the file rewritten with the
 * entries read so far, while a file that cannot be opened or read stays as it is. The program path
 * in gWorldGlobal is shared state and must be set before the file name is asked for.
 */
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TWExceptions.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"
#include "util/FileBytes.h"
#include "util/OrdinaryUser.h"
#include "util/TempDriveC.h"
#include "util/ValueBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

using namespace qvtest;
namespace fs = std::filesystem;

namespace {

class IgnoreList : public ::testing::Test
{
  protected:
    TempDriveC c;
    fs::path file;

    void SetUp() override
    {
        gWorldGlobal::Initialize("C:\\Quorvane");
        file = c.path() / "quorvane.qvs";
    }
    // The path is global, so a value left behind would reach later tests in the same process.
    void TearDown() override { gWorldGlobal::Initialize(""); }

    // Comparing the inflated bytes keeps the expectations independent of how the data was
    // compressed.
    std::string Content() const { return Hex(Inflate(ReadFileBytes(file))); }
};

} // namespace

TEST_F(IgnoreList, FirstStartWritesTheEmptyListAtTheEnd)
{
    EXPECT_EQ(TTWCatalogManager::SpamListFileName(), "c:\\quorvane.qvs");
    {
        TTWCatalogManager m;
        EXPECT_TRUE(m.SpamList.empty());
        EXPECT_FALSE(fs::exists(file));
    }
    // Kind 06 with length 5 and the letters tw_sl, kind 03 with E8 03 (0x03E8 = 1000, low byte
    // first), then list start 01 and list end 00.
    EXPECT_EQ(Content(), "06 05 74 77 5F 73 6C 03 E8 03 01 00");
    {
        // The file is removed while the manager lives, so finding it afterwards proves that the
        // destructor wrote it, although the list never changed.
        TTWCatalogManager again; // every end rewrites the file
        fs::remove(file);
    }
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(IgnoreList, EntriesComeBackInOrderInTheirSmallestForm)
{
    c.write("quorvane.qvs", Deflate(Values([](qv::ValueWriter& w) {
                w.WriteString("tw_sl");
                w.WriteInteger(1000);
                w.WriteListBegin();
                // Another writer's wider forms of 5 and -2.
                w.WriteRaw("\x04\x05\x00\x00\x00", 5);
                w.WriteRaw("\x03\xFE\xFF", 3);
                w.WriteInteger(70000);
                w.WriteInteger(5);
                w.WriteListEnd();
            })));
    {
        TTWCatalogManager m;
        EXPECT_EQ(m.SpamList, (std::vector<std::int32_t>{5, -2, 70000, 5}));
    }
    // The wide forms shrink to 02 05 and 02 FE. 70000 is 0x00011170 and needs four bytes, 70 11 01
    // 00. The second 5 is kept: duplicates are not merged.
    EXPECT_EQ(Content(), "06 05 74 77 5F 73 6C 03 E8 03 01 02 05 02 FE 04 70 11 01 00 02 05 00");
}

TEST_F(IgnoreList, UnreadableFilesRaiseTheirErrorAndAreRewritten)
{
    // Stops before the list start, so that each damaged case can append its own continuation.
    const std::string header = Values([](qv::ValueWriter& w) {
        w.WriteString("tw_sl");
        w.WriteInteger(1000);
    });
    const std::string unable = "不能打开 Spam 列表。     ";
    struct Case
    {
        const char* name;
        std::string bytes;
        // A type_info cannot be copied, but the object that typeid names lives until the program
        // ends, so a reference is enough.
        const std::type_info& type;
        std::string message;
        std::string rewritten;
    };
    const std::string empty = "06 05 74 77 5F 73 6C 03 E8 03 01 00";
    const Case cases[] = {
        {"version 999", Deflate(Values([](qv::ValueWriter& w) {
             w.WriteString("tw_sl");
             w.WriteInteger(999);
             w.WriteListBegin();
             w.WriteListEnd();
         })),
         typeid(ETWDBLoadSpamListError), unable, empty},
        {"database file", Deflate(Values([](qv::ValueWriter& w) {
             w.WriteString("tw_db");
             w.WriteInteger(2000);
         })),
         typeid(ETWDBLoadSpamListError), unable, empty},
        {"empty file", "", typeid(ETWDBLoadSpamListError), unable, empty},
        {"random bytes", "\x13\x37 not zlib", typeid(qv::EDecompressionError), "错误 ", empty},
        {"no list", Deflate(header + "\x02\x01"), typeid(qv::EReadError), "非法属性值", empty},
        {"cut after two entries", Deflate(header + "\x01\x02\x07\x02\x08"), typeid(qv::EReadError), "数据流读取错误",
         "06 05 74 77 5F 73 6C 03 E8 03 01 02 07 02 08 00"},
    };
    // Each round overwrites the file that the previous round left, so the cases do not depend on
    // each other.
    for (const Case& k : cases) {
        c.write("quorvane.qvs", k.bytes);
        try {
            TTWCatalogManager m;
            ADD_FAILURE() << k.name;
        } catch (const std::exception& e) {
            // typeid on the caught reference gives the class actually thrown, so a base or a
            // sibling class with the same message would not pass.
            EXPECT_EQ(typeid(e), k.type) << k.name;
            EXPECT_EQ(e.what(), k.message) << k.name;
        }
        // The constructor threw, so no destructor of a complete manager ran; the rewrite belongs
        // to the failed load. For the list cut after 7 and 8 it keeps both entries and adds the
        // missing end byte.
        EXPECT_EQ(Content(), k.rewritten) << k.name;
    }
}

// A few hundred bytes that inflate to megabytes are refused long before they are all read: no
// list we write compresses that far.
TEST_F(IgnoreList, ContentInflatingFarBeyondTheFileIsRefused)
{
    std::string content = Values([](qv::ValueWriter& w) {
        w.WriteString("tw_sl");
        w.WriteInteger(1000);
        w.WriteListBegin();
    });
    // Each entry is the integer 0 in two bytes, about 4 MB in all. The length is passed explicitly
    // because the literal contains a zero byte.
    for (int i = 0; i < 2'000'000; ++i)
        content += std::string_view("\x02\x00", 2);
    content += '\x00';
    c.write("quorvane.qvs", Deflate(content));
    ASSERT_LT(fs::file_size(file), 16'000u);
    try {
        TTWCatalogManager m;
        ADD_FAILURE() << "loaded";
    } catch (const qv::EDecompressionError& e) {
        EXPECT_STREQ(e.what(), "错误 ");
    }
    EXPECT_LT(Inflate(ReadFileBytes(file)).size(), 256 * 16'000u) << "rewritten with what was read";
}

TEST_F(IgnoreList, AFileThatCannotBeReadIsKept)
{
    // A list that another writer filled, in a folder where the file could be replaced.
    const std::string valid = Deflate(Values([](qv::ValueWriter& w) {
        w.WriteString("tw_sl");
        w.WriteInteger(1000);
        w.WriteListBegin();
        w.WriteInteger(42);
        w.WriteListEnd();
    }));
    c.write("quorvane.qvs", valid);
    ASSERT_EQ(chmod(c.path().c_str(), 0777), 0);
    // Leaves the owner only the right to write. The open folder still permits replacing the file,
    // so its survival is not due to the folder's rights.
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    {
        OrdinaryUser user;
        // AT_EACCESS tests the effective user rather than the real one. GTEST_SKIP returns from
        // the whole test, so the read error part below is skipped too.
        if (!user.Ready() || faccessat(AT_FDCWD, c.path().c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            GTEST_SKIP() << "cannot take the rights of an ordinary user in a folder of its own";
        try {
            TTWCatalogManager m;
            ADD_FAILURE() << "constructed";
        } catch (const qv::EFOpenError& e) {
            EXPECT_EQ(e.what(), std::string("无法打开文件 c:\\quorvane.qvs"));
        }
    }
    // Reading the file back for the comparison needs the read right again.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(file), valid) << "a list that could not be read is not replaced";

    // A read error of the system is no damage either: it passes as the platform's read error.
    fs::remove(file);
    fs::create_symlink("/proc/self/mem", file); // a regular file whose first page cannot be read
    try {
        TTWCatalogManager m;
        ADD_FAILURE() << "constructed";
    } catch (const qv::EReadError& e) {
        EXPECT_EQ(typeid(e), typeid(qv::EFileReadError));
        EXPECT_STREQ(e.what(), "数据流读取错误");
    }
    // Replacing the file would have put a regular file in place of the link.
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST_F(IgnoreList, AnUnwritableFolderDoesNotStopTheDestruction)
{
    c.mkdir("quorvane.qvs"); // a folder where the file belongs: not a file, and not replaceable
    TTWCatalogManager m;
    EXPECT_TRUE(m.SpamList.empty());
    // Called directly, saving lets the error out. The destructor meets the same obstacle at the
    // end of the test but must keep the exception inside, since one leaving a destructor ends the
    // program.
    EXPECT_THROW(m.SaveSpamList(), qv::EFCreateError);
    // Gives the destructor something to free after its save has failed.
    m.AddCatalog();
    // The destructor reports the failure and still frees everything (the sanitizers check).
}

TEST(IgnoreListWithoutProgramFolder, NoFileIsReadOrWritten)
{
    gWorldGlobal::Initialize("");
    EXPECT_EQ(TTWCatalogManager::SpamListFileName(), "");
    TTWCatalogManager m;
    // With an entry in the list, the save has something it could write.
    m.SpamList.push_back(1);
    EXPECT_NO_THROW(m.SaveSpamList());
}
