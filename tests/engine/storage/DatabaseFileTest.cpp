/*
 * Checks the database file: a zlib stream of typed values in which the database, its cataloged
 * folders, their folders and files are framed by start and end markers. Exact bytes and a round
 * trip fix the format, and Content builds the same layout by hand so that a test can spoil one
 * value and see which error the load gives. Other tests cover what surrounds the format: a failed
 * save keeps the previous file, and a load is refused while a run uses the tree.
 */
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StreamErrors.h"
#include "util/FileBytes.h"
#include "util/FileSizeLimit.h"
#include "util/TempDriveC.h"
#include "util/ValueBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvtest;
namespace fs = std::filesystem;

namespace {

// A database with two cataloged folders: every field set, a signature, nested folders, and
// missing entries that must not be stored.
void FillSample(TTWCatalog& db)
{
    db.Name = "Fotos 数据";
    TTWRootNode* root = db.AddRoot();
    root->IncludeSubfolders = true;
    root->FolderType = 2;
    root->DriveType = 3;
    root->VolumeLabel = "DATA";
    root->Drive = "C:";
    root->Path = "C:\\Pics";
    root->RootFolder->Name = "C:\\Pics";
    TTWFileNode* a = root->RootFolder->AddFile("a.jpg");
    a->Size = 123456;
    a->CRC = static_cast<std::int32_t>(0xCBF43926u);
    a->Date = qv::EncodeDateTime(2001, 1, 1, 12, 0, 0);
    a->Width = 640;
    a->Height = 480;
    a->Ratio = 4.0 / 3.0;
    a->Marked = true;
    // Only this file gets a signature, so the count of analyzed files after a load is 1.
    std::uint8_t* sig = a->Signature.Create();
    for (int i = 0; i < 100; ++i)
        sig[i] = static_cast<std::uint8_t>(i % 4);
    root->RootFolder->AddFile("gone.jpg")->Missing = true;
    TTWFileNode* b = root->RootFolder->AddFile("b.txt");
    b->Size = 5;
    b->Compared = true;
    TTWFolderNode* sub = root->RootFolder->AddFolder("2004");
    sub->AddFile("c.gif")->Size = 70000;
    TTWFolderNode* deeper = sub->AddFolder("x");
    deeper->AddFile("d.bmp");
    // The Missing flag set on this folder keeps everything below it out of the file too, so e.jpg
    // and under must be gone after a load although they are not marked themselves.
    TTWFolderNode* vanished = root->RootFolder->AddFolder("vanished");
    vanished->AddFile("e.jpg");
    vanished->AddFolder("under");
    vanished->Missing = true;
    root->RootFolder->AddFolder("last");

    // A cataloged folder whose directory vanished: its root folder is written all the same.
    TTWRootNode* lost = db.AddRoot();
    lost->Path = "E:\\Card";
    lost->RootFolder->Name = "E:\\Card";
    lost->RootFolder->AddFile("kept.jpg");
    lost->RootFolder->Missing = true;
}

// Lists the files, a bar, then the child folders by following the Next links, so one comparison
// covers both lists and their order.
std::vector<std::string> Names(const TTWFolderNode* folder)
{
    std::vector<std::string> names;
    for (const TTWFileNode* f = folder->FirstFile; f; f = f->Next)
        names.push_back(f->Name);
    names.push_back("|");
    for (const TTWFolderNode* c = folder->FirstChild; c; c = c->Next)
        names.push_back(c->Name);
    return names;
}

// The defaults describe a database that loads; a test changes a field to spoil just that place.
// folderStart and folderEnd apply to the root folder only, because the child folder is written
// with fixed markers.
struct Markers
{
    std::string tag = "tw_db";
    int version = 2000;
    int catalogStart = 100, catalogEnd = 110, rootStart = 200, rootEnd = 210;
    int folderStart = 300, folderEnd = 310, fileStart = 400, fileEnd = 410;
    // Names, and a child folder when childName is set.
    std::string path = "C:\\x", rootName = "C:\\x", fileName = "f.jpg";
    const char* childName = nullptr;
    int files = 1;
};

// The decompressed content of a small database, with markers that a case may spoil.
std::string Content(const Markers& m)
{
    // The values must be written in the order in which SaveToFile stores them, since the reader
    // knows each one by its place. path and rootName go into separate strings, the cataloged
    // folder's and its root folder's, so each can be spoiled alone.
    return Values([&](qv::ValueWriter& w) {
        w.WriteString(m.tag);
        w.WriteInteger(m.version);
        w.WriteInteger(m.catalogStart);
        w.WriteString("db");
        w.WriteInteger(1);
        w.WriteListBegin();
        w.WriteInteger(m.rootStart);
        w.WriteBoolean(true);
        w.WriteInteger(1);
        w.WriteInteger(3);
        w.WriteString("");
        w.WriteString("C:");
        w.WriteString(m.path);
        w.WriteInteger(m.folderStart);
        w.WriteString(m.rootName);
        w.WriteListBegin();
        for (int file = 0; file < m.files; ++file) {
            w.WriteInteger(m.fileStart);
            w.WriteString(m.fileName);
            // These are the size 0, the CRC 1 and the date 2. The date is an integer here, where a
            // save writes a floating value; the reader takes both.
            for (int i = 0; i < 3; ++i)
                w.WriteInteger(i);
            w.WriteInteger(1);
            w.WriteInteger(1);
            w.WriteFloat(1.0);
            w.WriteBoolean(false);
            w.WriteBoolean(false);
            w.WriteBoolean(false);
            w.WriteInteger(m.fileEnd);
        }
        w.WriteListEnd();
        w.WriteListBegin();
        // A null childName gives an empty list of folders; an empty string still writes a folder,
        // with an empty name.
        if (m.childName) {
            w.WriteInteger(300);
            w.WriteString(m.childName);
            w.WriteListBegin();
            w.WriteListEnd();
            w.WriteListBegin();
            w.WriteListEnd();
            w.WriteInteger(310);
        }
        w.WriteListEnd();
        w.WriteInteger(m.folderEnd);
        w.WriteInteger(m.rootEnd);
        w.WriteListEnd();
        w.WriteInteger(m.catalogEnd);
    });
}

} // namespace

TEST(DatabaseFile, EmptyDatabaseIsTheDocumentedBytes)
{
    TempDriveC c;
    TTWCatalog db(nullptr);
    db.Name = "A";
    db.SaveToFile("C:\\a.qdb");
    const std::string file = ReadFileBytes(c.path() / "a.qdb");
    // 78 9C is the usual zlib header. The rest is compared after inflating, because zlib builds
    // may compress the same content to different bytes.
    EXPECT_EQ(Hex(file.substr(0, 2)), "78 9C");
    EXPECT_EQ(Hex(Inflate(file)), "06 05 74 77 5F 64 62 03 D0 07 02 64 06 01 41 02 00 01 00 02 6E");
    EXPECT_EQ(db.FileName, "") << "saving does not set the file name";
}

TEST(DatabaseFile, FileRecordBytes)
{
    TempDriveC c;
    TTWCatalog db(nullptr);
    TTWRootNode* root = db.AddRoot();
    TTWFileNode* f = root->RootFolder->AddFile("a");
    // The numbers sit at the edges of the integer widths: 127 and -128 still fit in one byte,
    // while 32768 and -32769 lie one past what two bytes hold and take four.
    f->Size = 32768;
    f->CRC = -32769;
    f->Date = qv::EncodeDateTime(2001, 1, 1, 12, 0, 0);
    f->Width = 127;
    f->Height = -128;
    f->Ratio = 1.0;
    f->Compared = true;
    db.SaveToFile("C:\\r.qdb");
    const std::string content = Inflate(ReadFileBytes(c.path() / "r.qdb"));
    const std::string expected = "02 64 06 00 02 01 01 " // start, name, one cataloged folder, list begin
                                 "03 C8 00 08 02 00 02 00 06 00 06 00 06 00 " // root record fields
                                 "03 2C 01 06 00 01 "                         // folder start, name, files
                                 "03 90 01 06 01 61 04 00 80 00 00 04 FF 7F FF FF "
                                 "11 00 00 00 00 90 03 E2 40 02 7F 02 80 "
                                 "05 00 00 00 00 00 00 00 80 FF 3F 08 09 08 03 9A 01 "
                                 "00 01 00 03 36 01 03 D2 00 00 02 6E";
    // The first ten bytes are the tag, seven with its type and length, and the version with three.
    // They are left out here, as the test of the empty database covers them.
    EXPECT_EQ(Hex(content.substr(10)), expected);
}

TEST(DatabaseFile, FullTreeRoundTrip)
{
    TempDriveC c;
    TTWCatalog saved(nullptr);
    FillSample(saved);
    saved.FileName = "C:\\keep.qdb";
    std::vector<TTWState> states;
    saved.SetOnStateChange([&](TObject*, TTWState s) { states.push_back(s); });
    saved.SaveToFile(saved.FileName);
    EXPECT_EQ(states, (std::vector<TTWState>{stSaving, stIdle}));

    TTWCatalog db(nullptr);
    db.SetOnStateChange([&](TObject*, TTWState s) { states.push_back(s); });
    states.clear();
    db.LoadFromFile("C:\\keep.qdb");
    EXPECT_EQ(states, (std::vector<TTWState>{stLoading, stIdle}));
    EXPECT_EQ(db.FileName, "C:\\keep.qdb");
    EXPECT_EQ(db.Name, "Fotos 数据");
    ASSERT_EQ(db.Roots.Count(), 2);

    const TTWRootNode* root = db.Roots.Get(0);
    EXPECT_TRUE(root->IncludeSubfolders);
    EXPECT_EQ(root->FolderType, 2);
    EXPECT_EQ(root->DriveType, 3);
    EXPECT_EQ(root->VolumeLabel, "DATA");
    EXPECT_EQ(root->Drive, "C:");
    EXPECT_EQ(root->Path, "C:\\Pics");
    EXPECT_EQ(root->Catalog, &db);
    const TTWFolderNode* top = root->RootFolder;
    EXPECT_EQ(Names(top), (std::vector<std::string>{"a.jpg", "b.txt", "|", "2004", "last"}));
    const TTWFileNode* a = top->FirstFile;
    // The saved tree is still in memory, so values such as the date and the signature can be
    // compared with what was really stored.
    const TTWFileNode* original = saved.Roots.Get(0)->RootFolder->FirstFile;
    EXPECT_EQ(a->Size, 123456);
    EXPECT_EQ(a->CRC, original->CRC);
    EXPECT_EQ(a->Date, original->Date);
    EXPECT_EQ(a->Width, 640);
    EXPECT_EQ(a->Height, 480);
    EXPECT_EQ(a->Ratio, 4.0 / 3.0);
    EXPECT_TRUE(a->Marked);
    EXPECT_FALSE(a->Compared);
    EXPECT_TRUE(a->Signature == original->Signature);
    EXPECT_FALSE(a->Next->Signature.Assigned());
    EXPECT_TRUE(a->Next->Compared);
    EXPECT_EQ(a->Next->GetFullPath(), "C:\\Pics\\b.txt");
    EXPECT_EQ(Names(top->FirstChild), (std::vector<std::string>{"c.gif", "|", "x"}));
    EXPECT_EQ(top->FirstChild->FirstChild->FirstFile->GetFullPath(), "C:\\Pics\\2004\\x\\d.bmp");

    const TTWRootNode* lost = db.Roots.Get(1);
    // Missing is not stored, so the flag set before the save comes back as false.
    EXPECT_FALSE(lost->RootFolder->Missing);
    EXPECT_EQ(Names(lost->RootFolder), (std::vector<std::string>{"kept.jpg", "|"}));

    db.UpdateCounts();
    // The files left are a.jpg, b.txt, c.gif, d.bmp and kept.jpg; gone.jpg and e.jpg were not
    // stored.
    EXPECT_EQ(db.Counts.Files, 5);
    EXPECT_EQ(db.Counts.Analyzed, 1);

    // Saving the loaded database gives the same bytes again.
    db.SaveToFile("C:\\again.qdb");
    EXPECT_EQ(Inflate(ReadFileBytes(c.path() / "again.qdb")), Inflate(ReadFileBytes(c.path() / "keep.qdb")));
}

TEST(DatabaseFile, DamagedFilesGiveTheirErrorAndChangeNothingBeforeTheHeaderPasses)
{
    TempDriveC c;
    // Builds a file that differs from a good one only in the fields that change sets. It is
    // compressed after the change, so its checksum matches the spoiled content.
    const auto spoil = [](auto change) {
        Markers m;
        change(m);
        return Deflate(Content(m));
    };
    const std::string good = Deflate(Content({}));
    // The last byte belongs to the checksum at the end of the zlib stream. It is reached only
    // after the content has been inflated, so the load gets past the header before it fails.
    std::string badChecksum = good;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 0x55);
    std::string badData = good;
    badData[2] = 0x07; // the first deflate block claims the reserved block type
    // The search finds the type byte and the length before f.jpg; those two and the five letters
    // make the 7 to skip.
    const std::string content = Content({});
    const std::size_t sizeAt = content.find("\x06\x05"
                                            "f.jpg") +
                               7; // the file's Size: 02 00

    // A million nested folders: the depth bound stops the reader long before the stack would.
    std::string nested = Values([](qv::ValueWriter& w) {
        w.WriteString("tw_db");
        w.WriteInteger(2000);
        w.WriteInteger(100);
        w.WriteString("deep");
        w.WriteInteger(1);
        w.WriteListBegin();
        w.WriteInteger(200);
        w.WriteBoolean(true);
        w.WriteInteger(0);
        w.WriteInteger(3);
        w.WriteString("");
        w.WriteString("C:");
        w.WriteString("C:\\");
        // Each round opens a folder, gives it no files and opens its list of folders without
        // closing it. The case expects the invalid-value error; running out of data would give the
        // read error of the case "content ends early" instead, so the two endings can be told
        // apart.
        for (int i = 0; i < 1000000; ++i) {
            w.WriteInteger(300);
            w.WriteString("d");
            w.WriteListBegin();
            w.WriteListEnd();
            w.WriteListBegin();
        }
    });
    // Header, start marker, then a name whose length claims 2 GB.
    const std::string hugeString = content.substr(0, 12) + std::string("\x0C\xFF\xFF\xFF\x7F", 5) + "db";

    struct Case
    {
        const char* name;
        std::string bytes;
        const std::type_info& type;
        std::string message;
        bool contentKept; // failed before the database was cleared
    };
    const std::string unable = "Unable to open database.";
    // A case that fails at the tag, at the version or before any data inflates leaves the old tree
    // alone, since the load clears it only once the header has passed. Several marker cases use
    // values that are valid elsewhere, such as 310 where a folder starts with 300, so the reader
    // has to check for the one marker due at that place. The 100000 equal file records compress so
    // well that the limit on the inflated size is met.
    const std::vector<Case> cases = {
        {"wrong version", spoil([](Markers& m) { m.version = 1999; }), typeid(ETWDBLoadCatalogError), unable, true},
        {"wrong tag", spoil([](Markers& m) { m.tag = "tw_dx"; }), typeid(ETWDBLoadCatalogError), unable, true},
        {"ignore-list file", Deflate(Values([](qv::ValueWriter& w) {
             w.WriteString("tw_sl");
             w.WriteInteger(1000);
         })),
         typeid(ETWDBLoadCatalogError), unable, true},
        {"version of the wrong kind", Deflate(content.substr(0, 7) + "\x06\x01x"), typeid(ETWDBLoadCatalogError),
         unable, true},
        {"empty file", "", typeid(ETWDBLoadCatalogError), unable, true},
        {"random bytes", "\x13\x37\xC0\xFF\xEE\x00\x42\x99 random", typeid(qv::EDecompressionError), "错误 ", true},
        {"catalog start", spoil([](Markers& m) { m.catalogStart = 101; }), typeid(ETWDBLoadCatalogError),
         "Catalog Start Marker missing.", false},
        {"catalog end", spoil([](Markers& m) { m.catalogEnd = 111; }), typeid(ETWDBLoadCatalogError),
         "Catalog End Marker missing.", false},
        {"root start", spoil([](Markers& m) { m.rootStart = 0; }), typeid(ETWDBLoadRootError),
         "Root Folder Start Marker missing.", false},
        {"root end", spoil([](Markers& m) { m.rootEnd = 200; }), typeid(ETWDBLoadRootError),
         "Root Node End Marker missing.", false},
        {"folder start", spoil([](Markers& m) { m.folderStart = 310; }), typeid(ETWDBLoadFolderError),
         "Folder Start Marker missing.", false},
        {"folder end", spoil([](Markers& m) { m.folderEnd = 300; }), typeid(ETWDBLoadFolderError),
         "Folder End Marker missing.", false},
        {"file start", spoil([](Markers& m) { m.fileStart = 410; }), typeid(ETWDBLoadFileError),
         "File Start Marker missing.", false},
        {"file end", spoil([](Markers& m) { m.fileEnd = -410; }), typeid(ETWDBLoadFileError),
         "File End Marker missing.", false},
        {"content ends early", Deflate(content.substr(0, content.size() - 2)), typeid(qv::EReadError), "数据流读取错误",
         false},
        {"compressed data cut short", good.substr(0, good.size() - 12), typeid(qv::EReadError), "数据流读取错误",
         false},
        {"compressed data damaged", badData, typeid(qv::EDecompressionError), "错误 ", true},
        {"bad checksum", badChecksum, typeid(qv::EDecompressionError), "错误 ", false},
        {"string where the size belongs", Deflate(content.substr(0, sizeAt) + "\x06\x00" + content.substr(sizeAt + 2)),
         typeid(qv::EReadError), "非法属性值", false},
        {"a million nested folders", Deflate(nested), typeid(qv::EReadError), "非法属性值", false},
        {"a name that claims 2 GB", Deflate(hugeString), typeid(qv::EReadError), "非法属性值", false},
        // No database we write compresses that far, so memory stays bounded by the file.
        {"inflates past 256 times its size", spoil([](Markers& m) { m.files = 100000; }),
         typeid(qv::EDecompressionError), "错误 ", false},
    };
    // Guards the offset: 02 00 is the size 0 and 02 01 the CRC 1, so a change in Content that
    // moves them stops the test here.
    ASSERT_EQ(Hex(content.substr(sizeAt, 4)), "02 00 02 01");

    for (const Case& k : cases) {
        c.write("bad.qdb", k.bytes);
        TTWCatalog db(nullptr);
        FillSample(db);
        db.FileName = "C:\\before.qdb";
        std::vector<TTWState> states;
        db.SetOnStateChange([&](TObject*, TTWState s) { states.push_back(s); });
        try {
            db.LoadFromFile("C:\\bad.qdb");
            ADD_FAILURE() << k.name << ": loaded";
        } catch (const std::exception& e) {
            // Compares the dynamic type, so an exception that merely derives from the expected
            // class does not pass.
            EXPECT_EQ(typeid(e), k.type) << k.name << ": " << e.what();
            EXPECT_EQ(e.what(), k.message) << k.name;
        }
        // The load replaces the old name even where the tree is kept, so FileName alone does not
        // tell whether the content survived.
        EXPECT_EQ(db.FileName, "*ERROR*") << k.name;
        EXPECT_EQ(db.State, stIdle) << k.name;
        EXPECT_EQ(states, (std::vector<TTWState>{stLoading, stIdle})) << k.name;
        // In the other cases the tree may be cleared or partly built, and the test asks nothing of
        // it.
        if (k.contentKept) {
            EXPECT_EQ(db.Name, "Fotos 数据") << k.name;
            EXPECT_EQ(db.Roots.Count(), 2) << k.name;
        }
    }

    // The program goes on: the same database loads a good file afterwards.
    c.write("good.qdb", good);
    TTWCatalog db(nullptr);
    db.LoadFromFile("C:\\good.qdb");
    EXPECT_EQ(db.Name, "db");
    EXPECT_EQ(db.Roots.Get(0)->RootFolder->FirstFile->Name, "f.jpg");
}

// Names no scan produces would let a path built from them leave its folder: the database is
// refused. Names a scan does produce, however odd, load.
TEST(DatabaseFile, NamesNoScanProducesAreRefused)
{
    TempDriveC c;
    struct Case
    {
        const char* name;
        void (*change)(Markers&);
        bool loads;
    };
    // The length limit lies between 32,767 bytes, which load, and 32,768, which do not. In a path
    // separators are allowed but .. as a part is refused, while three dots or a colon in a name
    // are accepted. Most path cases change path and rootName together; two change only one of
    // them, which shows that each is checked by itself.
    const Case cases[] = {
        {"empty file name", [](Markers& m) { m.fileName = ""; }, false},
        {"file named .", [](Markers& m) { m.fileName = "."; }, false},
        {"file named ..", [](Markers& m) { m.fileName = ".."; }, false},
        {"backslash in a file name", [](Markers& m) { m.fileName = "..\\..\\victim.txt"; }, false},
        {"slash in a file name", [](Markers& m) { m.fileName = "a/b.jpg"; }, false},
        {"control character", [](Markers& m) { m.fileName = "a\rb.jpg"; }, false},
        {"file name of 32,768 bytes", [](Markers& m) { m.fileName = std::string(32768, 'n'); }, false},
        {"folder named ..", [](Markers& m) { m.childName = ".."; }, false},
        {"empty folder name", [](Markers& m) { m.childName = ""; }, false},
        {"folder name with a backslash", [](Markers& m) { m.childName = "a\\b"; }, false},
        {"cataloged folder that climbs", [](Markers& m) { m.rootName = m.path = "C:\\x\\.."; }, false},
        {"cataloged path that climbs", [](Markers& m) { m.path = "C:\\..\\x"; }, false},
        {"control character in a path", [](Markers& m) { m.rootName = "C:\\x\n"; }, false},
        {"file name of 32,767 bytes", [](Markers& m) { m.fileName = std::string(32767, 'n'); }, true},
        {"dots and colons",
         [](Markers& m) {
             m.fileName = "...a:b..jpg";
             m.childName = "...";
         },
         true},
        {"a drive's root", [](Markers& m) { m.rootName = m.path = "C:\\"; }, true},
        {"a share", [](Markers& m) { m.rootName = m.path = "\\\\server\\share"; }, true},
        {"a cataloged folder never set", [](Markers& m) { m.rootName = m.path = ""; }, true},
    };
    for (const Case& k : cases) {
        Markers m;
        k.change(m);
        c.write("odd.qdb", Deflate(Content(m)));
        TTWCatalog db(nullptr);
        try {
            // An expected refusal leaves the try block here, so the two checks below run only for
            // a load that succeeded. An exception of another type is not caught and fails the
            // test.
            db.LoadFromFile("C:\\odd.qdb");
            EXPECT_TRUE(k.loads) << k.name;
            EXPECT_EQ(db.Roots.Get(0)->RootFolder->FirstFile->Name, m.fileName) << k.name;
        } catch (const qv::EReadError& e) {
            EXPECT_FALSE(k.loads) << k.name;
            EXPECT_STREQ(e.what(), "非法属性值") << k.name;
        }
        EXPECT_EQ(db.State, stIdle) << k.name;
    }
}

TEST(DatabaseFile, MissingFileRaisesTheOpenError)
{
    TempDriveC c;
    c.mkdir("folder.qdb");
    for (const char* path : {"C:\\none.qdb", "C:\\folder.qdb"}) {
        TTWCatalog db(nullptr);
        try {
            db.LoadFromFile(path);
            FAIL();
        } catch (const qv::EFOpenError& e) {
            EXPECT_EQ(e.what(), std::string("无法打开文件 ") + path);
        }
        EXPECT_EQ(db.FileName, "*ERROR*");
    }
}

TEST(DatabaseFile, FailedSaveKeepsThePreviousFile)
{
    TempDriveC c;
    TTWCatalog db(nullptr);
    FillSample(db);
    db.SaveToFile("C:\\db.qdb");
    const std::string before = ReadFileBytes(c.path() / "db.qdb");

    // A large database on a full disk.
    for (int i = 0; i < 20000; ++i) {
        // The varied names keep the data from compressing away, so the new file needs more than
        // the old size plus the 4096 bytes that the limit below allows.
        TTWFileNode* f = db.Roots.Get(0)->RootFolder->AddFile("file" + std::to_string(i * 7919));
        std::uint8_t* s = f->Signature.Create();
        for (int k = 0; k < 100; ++k)
            s[k] = static_cast<std::uint8_t>((i * 31 + k * k) % 4);
    }
    {
        qvtest::FileSizeLimit full(static_cast<rlim_t>(before.size() + 4096));
        EXPECT_THROW(db.SaveToFile("C:\\db.qdb"), qv::EWriteError);
    }
    EXPECT_EQ(db.State, stIdle);
    EXPECT_EQ(ReadFileBytes(c.path() / "db.qdb"), before);

    // A rename needs write access only to the directory, so a read-only target would not stop it;
    // the save has to refuse the file itself.
    fs::permissions(c.path() / "db.qdb", fs::perms::owner_read);
    try {
        db.SaveToFile("C:\\db.qdb");
        FAIL();
    } catch (const qv::EFCreateError& e) {
        EXPECT_STREQ(e.what(), "无法创建文件 C:\\db.qdb");
    }
    EXPECT_EQ(ReadFileBytes(c.path() / "db.qdb"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(c.path()), fs::directory_iterator()), 1);
}

// A save killed on its way (a power cut, an out-of-memory kill) leaves its temporary file beside
// the database; the next save of the database removes it, but not that of a save under way.
TEST(DatabaseFile, NextSaveRemovesTheTemporaryFileOfAKilledSave)
{
    TempDriveC c;
    TTWCatalog db(nullptr);
    FillSample(db);
    // The many files make a save last long enough for the loop below to catch its temporary file.
    for (int i = 0; i < 20000; ++i)
        db.Roots.Get(0)->RootFolder->AddFile("file" + std::to_string(i))->Signature.Create()[0] = 1;
    const auto temporaryFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(c.path()))
            if (const std::string name = entry.path().filename().string(); name != "db.qdb")
                names.push_back(name);
        return names;
    };

    // A child saves over and over and is killed while its temporary file is there; it may have
    // just renamed it, so this is tried until one is left.
    for (int attempt = 0; attempt < 20 && temporaryFiles().empty(); ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child has to stay in this loop until it is killed; returning would run the rest of
        // the tests a second time and clean up the drive that the parent still uses.
        if (child == 0)
            for (;;)
                db.SaveToFile("C:\\db.qdb");
        for (int wait = 0; wait < 10000 && temporaryFiles().empty(); ++wait)
            usleep(1000);
        // SIGKILL cannot be caught, so no destructor gets to remove the temporary file. waitpid
        // then makes sure the child is gone before the directory is listed again, and the status
        // check rules out that it ended by itself.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> left = temporaryFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".db.qdb.") && left[0].ends_with(".tmp")) << left[0];

    {
        // This writer has its own temporary file open for the same target. The save has to tell it
        // from the dead child's file: one name is left, and it is not the one from before.
        qv::AtomicFileWriter underWay("C:\\db.qdb");
        underWay.Write("x", 1);
        db.SaveToFile("C:\\db.qdb");
        const std::vector<std::string> now = temporaryFiles();
        ASSERT_EQ(now.size(), 1u);
        EXPECT_NE(now[0], left[0]);
    }
    // Nothing committed the writer, and its file is gone with it; db.qdb holds the save made
    // meanwhile.
    EXPECT_TRUE(temporaryFiles().empty());
    TTWCatalog loaded(nullptr);
    loaded.LoadFromFile("C:\\db.qdb");
    EXPECT_EQ(loaded.Name, db.Name);
}

TEST(DatabaseFile, LoadingIsRefusedWhileARunWalksTheTree)
{
    TempDriveC c;
    TTWCatalog db(nullptr);
    FillSample(db);
    db.SaveToFile("C:\\db.qdb");
    db.FileName = "C:\\db.qdb";
    {
        qv::RunGuard run(db.Runs(), qv::RunKind::Analysis);
        // The refusal comes before the load touches anything: unlike a load that fails on its
        // file, it keeps the old FileName.
        EXPECT_THROW(db.LoadFromFile("C:\\db.qdb"), ETWException);
        EXPECT_EQ(db.Roots.Count(), 2);
        EXPECT_EQ(db.FileName, "C:\\db.qdb");
        EXPECT_EQ(db.State, stIdle);
        db.SaveToFile("C:\\db.qdb"); // saving only reads the tree
    }
    // The database's own FileName as argument survives the load setting it to "*ERROR*" first.
    db.LoadFromFile(db.FileName);
    EXPECT_EQ(db.Roots.Count(), 2);
    EXPECT_EQ(db.FileName, "C:\\db.qdb");
}

// The state events of a load or save let the window work; a command run from them must not free
// the database that is being written or rebuilt.
TEST(DatabaseFile, LoadAndSaveRefuseFreeingFromTheirStateEvents)
{
    TempDriveC c;
    TTWCatalogManager manager(nullptr);
    std::vector<std::string> refusals;
    // The handler is set before AddCatalog, so that the database's own save and load call it. Each
    // event tries to delete that very database, which would leave db dangling if the manager
    // allowed it.
    manager.OnStateChange = [&](TObject*, TTWState) {
        try {
            manager.DeleteCatalog(0);
        } catch (const ETWException& e) {
            refusals.push_back(e.what());
        }
    };
    TTWCatalog* db = manager.AddCatalog();
    FillSample(*db);
    db->SaveToFile("C:\\db.qdb");
    db->LoadFromFile("C:\\db.qdb");
    ASSERT_EQ(manager.Catalogs.Count(), 1);
    EXPECT_EQ(db->Roots.Count(), 2);
    // The idle events count too: the refusal still holds while the last event of a save or load is
    // handled, because the database's method has not returned yet.
    ASSERT_EQ(refusals.size(), 4u); // saving, idle, loading, idle
    EXPECT_EQ(
        refusals[0],
        "Cannot remove a database while a refresh, an analysis, a duplicate search, a load or a save is running.");
}
