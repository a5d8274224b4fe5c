/*
 * Checks how the manager loads and saves default.twc, the list of open databases kept as numbered
 * keys in an ini section. The tests put small database files and a list on a temporary drive C:,
 * load them through the manager, and look at the open databases, the counts, the state events and
 * the bytes written back. Together they fix that one failing database does not stop the others,
 * that failures are recorded by file name, and that a save numbers the databases afresh from 0.
 */
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/IniFile.h"
#include "platform/StreamErrors.h"
#include "util/FileBytes.h"
#include "util/TempDriveC.h"
#include "util/ValueBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>
#include <vector>

using namespace qvtest;
namespace fs = std::filesystem;

namespace {

// Writes a database with one cataloged folder and one file, so each one loaded adds exactly 1 to
// the manager's file count.
void SaveDatabase(const std::string& path, const std::string& name)
{
    TTWCatalog db(nullptr);
    db.Name = name;
    TTWRootNode* root = db.AddRoot();
    root->Path = "C:\\" + name;
    root->RootFolder->Name = root->Path;
    root->RootFolder->AddFile("a.jpg")->CRC = 7;
    db.SaveToFile(path);
}

std::vector<std::string> NamesOf(TTWCatalogManager& m)
{
    std::vector<std::string> names;
    for (TTWCatalog* c : m.Catalogs)
        names.push_back(c->Name);
    return names;
}

class CatalogList : public ::testing::Test
{
  protected:
    TempDriveC c;
    std::vector<TTWState> states;

    std::unique_ptr<TTWCatalogManager> Manager()
    {
        auto m = std::make_unique<TTWCatalogManager>();
        // The databases copy this handler too; only the manager's own states are kept here.
        TObject* manager = m.get();
        // The handler refers to the fixture and to the manager's address, so the manager must not
        // outlive the fixture; the tests hold it in a local variable.
        m->OnStateChange = [this, manager](TObject* sender, TTWState s) {
            if (sender == manager)
                states.push_back(s);
        };
        return m;
    }
};

} // namespace

TEST_F(CatalogList, GapsInTheKeysAndTheNextSaveRenumbers)
{
    SaveDatabase("C:\\one.qdb", "one");
    SaveDatabase("C:\\three.qdb", "three");
    // Of the four keys, db_1 names a file that does not exist and db_3 is empty; both are passed
    // over without an exception. db_2 differs from the file's name in case, still opens it, and
    // keeps the list's spelling.
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=4\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\gone.qdb\r\n"
                           "db_2=C:\\THREE.QDB\r\ndb_3=\r\n");
    auto m = Manager();
    m->LoadFromFile("C:\\default.twc");
    EXPECT_EQ(NamesOf(*m), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(m->Catalogs.Get(1)->FileName, "C:\\THREE.QDB");
    EXPECT_EQ(m->Counts.Files, 2) << "recounted";
    EXPECT_EQ(states, (std::vector<TTWState>{stLoading, stIdle}));

    states.clear();
    m->SaveToFile("C:\\default.twc");
    EXPECT_EQ(states, (std::vector<TTWState>{stSaving, stIdle}));
    EXPECT_EQ(ReadFileBytes(c.path() / "default.twc"),
              "[CurrentDatabases]\r\ndbcount=2\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\THREE.QDB\r\n");
}

TEST_F(CatalogList, CountAsTextAndTheSameFileTwice)
{
    SaveDatabase("C:\\one.qdb", "one");
    struct Case
    {
        const char* count;
        std::size_t opened;
    };
    // The count is read as decimal, or as hex with 0x or $ in front; text that is no number, or a
    // negative number, opens nothing. With 2000000000 the three keys present set the bound.
    for (const Case& k :
         {Case{"0x02", 2}, Case{"$2", 2}, Case{"2", 2}, Case{"two", 0}, Case{"-1", 0}, Case{"2000000000", 3}}) {
        c.write("default.twc", std::string("[CurrentDatabases]\r\ndbcount=") + k.count +
                                   "\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\one.qdb\r\ndb_2=C:\\one.qdb\r\n");
        auto m = Manager();
        m->LoadFromFile("C:\\default.twc");
        EXPECT_EQ(m->Catalogs.Count(), static_cast<int>(k.opened)) << k.count;
    }
    // Two databases from one file are both saved back to it.
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=2\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\one.qdb\r\n");
    auto m = Manager();
    m->LoadFromFile("C:\\default.twc");
    // The change is made to the second database, so finding it in the file shows that the second
    // is written after the first and wins.
    m->Catalogs.Get(1)->Name = "changed";
    m->SaveToFile("C:\\default.twc");
    TTWCatalog reread(nullptr);
    reread.LoadFromFile("C:\\one.qdb");
    EXPECT_EQ(reread.Name, "changed");
}

// Only the keys present are walked, in the order of their numbers: the highest possible key
// costs no more than db_0, and keys at or above the count stay unread.
TEST_F(CatalogList, OnlyTheKeysPresentAreWalked)
{
    SaveDatabase("C:\\one.qdb", "one");
    SaveDatabase("C:\\two.qdb", "two");
    // The key 2147483646 is just below the count and is read, after DB_5, which matches in spite
    // of its capitals. The keys db_07 and db_-1 are ignored, or "one" would be opened more than
    // once.
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=2147483647\r\ndb_2147483646=C:\\one.qdb\r\n"
                           "db_07=C:\\one.qdb\r\nDB_5=C:\\two.qdb\r\ndb_-1=C:\\one.qdb\r\n");
    auto m = Manager();
    m->LoadFromFile("C:\\default.twc");
    EXPECT_EQ(NamesOf(*m), (std::vector<std::string>{"two", "one"}));

    // With a count of 3 the valid numbers are 0 to 2, so db_3 stays unread.
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=3\r\ndb_3=C:\\one.qdb\r\ndb_2=C:\\two.qdb\r\n");
    m = Manager();
    m->LoadFromFile("C:\\default.twc");
    EXPECT_EQ(NamesOf(*m), (std::vector<std::string>{"two"}));
}

TEST_F(CatalogList, MissingListAndEmptyManager)
{
    auto m = Manager();
    // A list that does not exist loads as an empty one instead of raising.
    m->LoadFromFile("C:\\default.twc");
    EXPECT_EQ(m->Catalogs.Count(), 0);
    m->SaveToFile("C:\\default.twc");
    EXPECT_EQ(ReadFileBytes(c.path() / "default.twc"), "[CurrentDatabases]\r\ndbcount=0\r\n");
}

TEST_F(CatalogList, ADatabaseThatFailsBetweenTwoGoodOnes)
{
    SaveDatabase("C:\\one.qdb", "one");
    // The tag and version are right, so the file passes the header check and fails at the
    // catalog's start marker, where 99 stands in place of 100.
    c.write("bad.qdb", Deflate(Values([](qv::ValueWriter& w) {
                w.WriteString("tw_db");
                w.WriteInteger(2000);
                w.WriteInteger(99);
            })));
    SaveDatabase("C:\\three.qdb", "three");
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=3\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\bad.qdb\r\n"
                           "db_2=C:\\three.qdb\r\n");
    auto m = Manager();
    try {
        m->LoadFromFile("C:\\default.twc");
        FAIL();
    } catch (const ETWDBLoadCatalogError& e) {
        EXPECT_STREQ(e.what(), "Catalog Start Marker missing.");
    }
    // Loading goes on past the failed database, which is not kept.
    EXPECT_EQ(NamesOf(*m), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(m->State, stIdle);
    EXPECT_EQ(states, (std::vector<TTWState>{stLoading, stIdle}));
    // The databases that loaded are counted all the same.
    EXPECT_EQ(m->Counts.Files, 2);
    EXPECT_EQ(m->Catalogs.Get(1)->Counts.Files, 1);
    // The failed file is known by its name, for the window to tell.
    ASSERT_EQ(m->FileFailures.size(), 1u);
    EXPECT_EQ(m->FileFailures[0].FileName, "C:\\bad.qdb");
    EXPECT_EQ(m->FileFailures[0].Message, "Catalog Start Marker missing.");
}

TEST_F(CatalogList, SavingSkipsAReadOnlyDatabaseFile)
{
    SaveDatabase("C:\\one.qdb", "one");
    SaveDatabase("C:\\ro.qdb", "ro");
    SaveDatabase("C:\\three.qdb", "three");
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=3\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\ro.qdb\r\n"
                           "db_2=C:\\three.qdb\r\n");
    auto m = Manager();
    m->LoadFromFile("C:\\default.twc");
    // Set only after loading, so the file opens normally and just its save fails.
    fs::permissions(c.path() / "ro.qdb", fs::perms::owner_read);
    const std::string readOnlyBefore = ReadFileBytes(c.path() / "ro.qdb");
    for (TTWCatalog* db : m->Catalogs)
        db->Name += "2";
    states.clear();
    // A database that cannot be saved raises nothing here and keeps its key in the list, so the
    // next load still opens it.
    m->SaveToFile("C:\\default.twc");
    EXPECT_EQ(states, (std::vector<TTWState>{stSaving, stIdle}));
    EXPECT_EQ(ReadFileBytes(c.path() / "ro.qdb"), readOnlyBefore);
    EXPECT_EQ(ReadFileBytes(c.path() / "default.twc"),
              "[CurrentDatabases]\r\ndbcount=3\r\ndb_0=C:\\one.qdb\r\ndb_1=C:\\ro.qdb\r\ndb_2=C:\\three.qdb\r\n");
    TTWCatalog three(nullptr);
    three.LoadFromFile("C:\\three.qdb");
    EXPECT_EQ(three.Name, "three2");
    // Skipped, but not silently: the window names it.
    ASSERT_EQ(m->FileFailures.size(), 1u);
    EXPECT_EQ(m->FileFailures[0].FileName, "C:\\ro.qdb");
    EXPECT_EQ(m->FileFailures[0].Message, "无法创建文件 C:\\ro.qdb");
    m->SaveToFile("C:\\default.twc"); // each save tells its own failures
    EXPECT_EQ(m->FileFailures.size(), 1u);
}

TEST_F(CatalogList, AnUnwritableListStillSavesEveryDatabaseThenRaises)
{
    SaveDatabase("C:\\one.qdb", "one");
    c.write("default.twc", "[CurrentDatabases]\r\ndbcount=1\r\ndb_0=C:\\one.qdb\r\n");
    auto m = Manager();
    m->LoadFromFile("C:\\default.twc");
    m->Catalogs.Get(0)->Name = "renamed";
    fs::permissions(c.path() / "default.twc", fs::perms::owner_read);
    try {
        m->SaveToFile("C:\\default.twc");
        FAIL();
    } catch (const qv::EIniFileException& e) {
        EXPECT_STREQ(e.what(), "无法写入到 C:\\default.twc");
    }
    EXPECT_EQ(m->State, stIdle);
    TTWCatalog one(nullptr);
    one.LoadFromFile("C:\\one.qdb");
    EXPECT_EQ(one.Name, "renamed");
}

TEST_F(CatalogList, LoadingIsRefusedDuringARun)
{
    auto m = Manager();
    // No list exists on this drive, and a missing list by itself loads quietly, so the exception
    // comes from the run, which the guard holds open until the end of the test.
    qv::RunGuard run(m->Runs(), qv::RunKind::Refresh);
    EXPECT_THROW(m->LoadFromFile("C:\\default.twc"), ETWException);
    EXPECT_EQ(m->State, stIdle);
}
