/*
 * Checks how a folder tree is built from a directory and brought up to date by later rescans. The
 * fixture maps drive D: to a temporary folder, so tests change real files, rescan and inspect the
 * node lists. A typical test writes files, scans, puts analysis data on the nodes, changes the
 * disk and scans again. A merge rescan treats old entries as missing until it lists them, so their
 * nodes and data outlive it; a rescan without merge rebuilds the tree.
 */
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DirectoryList.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"

#include "util/FakeDrive.h"
#include "util/LoopMount.h"
#include "util/OrdinaryUser.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Dates in the tree have a resolution of two seconds. From an even start, + 1 falls in the same
// slot and + 2 in the next; from an odd start, + 1 would already count as a change.
constexpr std::time_t kBaseTime = 1700000000; // an even second

using qvtest::Drive;

// A failed assertion returns from this helper only, so the calling test goes on, marked as failed.
void SetModificationTime(const fs::path& p, std::time_t t)
{
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

// Compares names byte for byte and returns the first match among this folder's own files, or null.
// Entries flagged missing are found too, so callers check the flag themselves.
TTWFileNode* ExactFile(const TTWFolderNode& folder, const std::string& name)
{
    for (TTWFileNode* f = folder.FirstFile; f; f = f->Next)
        if (f->Name == name)
            return f;
    return nullptr;
}

TTWFolderNode* ExactFolder(const TTWFolderNode& folder, const std::string& name)
{
    for (TTWFolderNode* c = folder.FirstChild; c; c = c->Next)
        if (c->Name == name)
            return c;
    return nullptr;
}

std::vector<std::string> FileNames(const TTWFolderNode& folder)
{
    std::vector<std::string> names;
    for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next)
        names.push_back(f->Name);
    return names;
}

std::vector<std::string> FolderNames(const TTWFolderNode& folder)
{
    std::vector<std::string> names;
    for (const TTWFolderNode* c = folder.FirstChild; c; c = c->Next)
        names.push_back(c->Name);
    return names;
}

// Gives a file everything an analysis and the review would have left on it.
void Analyse(TTWFileNode& f, std::int32_t crc)
{
    f.CRC = crc;
    f.Width = 640;
    f.Height = 480;
    f.Ratio = 640.0 / 480.0;
    // One level serves as a mark that ExpectAnalysisKept looks for, so a signature that is merely
    // present does not pass as the old one.
    f.Signature.Create()[7] = 3;
    f.Marked = true;
    f.Compared = true;
}

void ExpectAnalysisKept(const TTWFileNode& f, std::int32_t crc)
{
    EXPECT_EQ(f.CRC, crc) << f.Name;
    EXPECT_DOUBLE_EQ(f.Ratio, 640.0 / 480.0) << f.Name;
    // This must stop the helper before Get is called on a signature that is gone.
    ASSERT_TRUE(f.Signature.Assigned()) << f.Name;
    EXPECT_EQ(f.Signature.Get()[7], 3) << f.Name;
}

// Loses CRC, ratio and signature; keeps what the scan never touches.
void ExpectAnalysisReset(const TTWFileNode& f)
{
    EXPECT_EQ(f.CRC, 0) << f.Name;
    EXPECT_EQ(f.Ratio, 0.0) << f.Name;
    EXPECT_FALSE(f.Signature.Assigned()) << f.Name;
    EXPECT_EQ(f.Width, 640) << f.Name;
    EXPECT_EQ(f.Height, 480) << f.Name;
    EXPECT_TRUE(f.Marked) << f.Name;
    EXPECT_TRUE(f.Compared) << f.Name;
}

} // namespace

// D: is a temporary folder; the cataloged folder is D:\Pics.
class FolderScanTest : public ::testing::Test
{
  protected:
    // Members are destroyed in reverse order: the tree first, then the fake drive table, and the
    // temporary folder last, so D: does not outlive the folder behind it.
    qvtest::TempDir disk;
    std::unique_ptr<qv::FakeDriveTableScope> drives;
    TTWRootNode root{nullptr};
    fs::path pics;

    void SetUp() override
    {
        drives = std::make_unique<qv::FakeDriveTableScope>(
            std::vector<qv::DriveEntry>{Drive('D', disk.str(), qv::DRIVE_FIXED, "DATA")});
        pics = disk.mkdir("Pics");
        // Path and the root folder's Name must be equal before a scan. If they differ, Rescan
        // takes the tree for that of another path and drops its entries.
        root.Path = "D:\\Pics";
        root.RootFolder->Name = root.Path;
    }

    fs::path Write(const std::string& relative, const std::string& content, std::time_t t = kBaseTime)
    {
        const fs::path p = disk.write("Pics/" + relative, content);
        // The time is set after writing, since writing moves it to the present. Writing the same
        // content again with the default time thus looks unchanged to the scan.
        SetModificationTime(p, t);
        return p;
    }

    TTWFolderNode& Top() { return *root.RootFolder; }
    void Rescan(bool recursive = true, bool files = true, bool merge = true) { Top().Rescan(recursive, files, merge); }
};

TEST_F(FolderScanTest, FirstScanBuildsTheTreeInListingOrder)
{
    Write("b.jpg", "bb");
    Write("a.jpg", "a", kBaseTime + 3); // odd second: rounded down to even
    Write(".hidden.jpg", "hhh");
    Write("2004/x.gif", "xxxx");
    Write(".secret/y.bmp", "y");
    disk.mkdir("Pics/empty");
    Top().Missing = true;

    Rescan();

    EXPECT_FALSE(Top().Missing);
    // b.jpg was written first but comes last: entries are in byte order, with the dot before
    // digits and digits before letters. Names starting with a dot are cataloged like the others.
    EXPECT_EQ(FileNames(Top()), (std::vector<std::string>{".hidden.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(FolderNames(Top()), (std::vector<std::string>{".secret", "2004", "empty"}));
    const TTWFileNode* a = ExactFile(Top(), "a.jpg");
    EXPECT_EQ(a->Size, 1);
    EXPECT_EQ(a->Date, qv::FileDateFromUnix(kBaseTime + 2));
    EXPECT_EQ(a->Date, qv::FileDateFromUnix(kBaseTime + 3));
    EXPECT_EQ(a->GetFullPath(), "D:\\Pics\\a.jpg");
    EXPECT_EQ(ExactFile(*ExactFolder(Top(), "2004"), "x.gif")->Size, 4);
    EXPECT_EQ(ExactFile(*ExactFolder(Top(), ".secret"), "y.bmp")->GetFullPath(), "D:\\Pics\\.secret\\y.bmp");
    // An empty folder lists "." and "..", so it is found and present.
    EXPECT_FALSE(ExactFolder(Top(), "empty")->Missing);
    EXPECT_EQ(ExactFolder(Top(), "empty")->FirstFile, nullptr);
}

TEST_F(FolderScanTest, MergeKeepsAnalysisOfUnchangedFilesOnly)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::string newContent;
        std::time_t newTime;
        bool kept;
    };
    // Size and the two-second date decide, not the content. A date that moves back resets the data
    // just as one that moves forward does, and so does growing from 4 to 5 bytes.
    const std::vector<Case> cases = {
        {"same.jpg", "1234", "1234", kBaseTime, true},
        {"content.jpg", "1234", "abcd", kBaseTime, true},        // same size and date: not seen
        {"odd-second.jpg", "1234", "1234", kBaseTime + 1, true}, // same 2-second slot
        {"later.jpg", "1234", "1234", kBaseTime + 2, false},
        {"earlier.jpg", "1234", "1234", kBaseTime - 2, false},
        {"size.jpg", "1234", "12345", kBaseTime, false},
    };
    for (const Case& c : cases)
        Write(c.name, c.content);
    Rescan();
    // The numbers run from 101 in the order of the cases, so each node has its own CRC and a
    // mix-up between nodes would show.
    std::int32_t crc = 100;
    for (const Case& c : cases)
        Analyse(*ExactFile(Top(), c.name), ++crc);

    for (const Case& c : cases)
        Write(c.name, c.newContent, c.newTime);
    // Node addresses in list order, to show later that the rescan reused the nodes and did not put
    // equal ones in their place.
    std::vector<const TTWFileNode*> before;
    for (const TTWFileNode* f = Top().FirstFile; f; f = f->Next)
        before.push_back(f);
    Rescan();

    crc = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTWFileNode* f = ExactFile(Top(), c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Missing);
        EXPECT_EQ(f->Size, static_cast<std::int32_t>(c.newContent.size()));
        EXPECT_EQ(f->Date, qv::FileDateFromUnix(c.newTime));
        // Both branches advance crc, which keeps the expected number in step with the case even
        // where the data was reset.
        if (c.kept)
            ExpectAnalysisKept(*f, ++crc);
        else
            (++crc, ExpectAnalysisReset(*f));
    }
    // Entries found again keep their places; nothing was added.
    std::vector<const TTWFileNode*> after;
    for (const TTWFileNode* f = Top().FirstFile; f; f = f->Next)
        after.push_back(f);
    EXPECT_EQ(after, before);
}

TEST_F(FolderScanTest, VanishedEntriesAreFlaggedMissingAndComeBack)
{
    Write("keep.jpg", "k");
    Write("gone.jpg", "gone");
    Write("sub/deep/d.jpg", "dd");
    Write("sub/s.jpg", "s");
    Rescan();
    Analyse(*ExactFile(Top(), "gone.jpg"), 7);
    // These pointers are used across several rescans, which works because a merge keeps the node
    // of a vanished entry and only flags it.
    TTWFolderNode* sub = ExactFolder(Top(), "sub");
    TTWFolderNode* deep = ExactFolder(*sub, "deep");
    Analyse(*ExactFile(*deep, "d.jpg"), 8);

    fs::remove(pics / "gone.jpg");
    // With sub gone, deep is no longer reached through a listing, yet it and its file must end up
    // missing too.
    fs::remove_all(pics / "sub");
    Rescan();

    EXPECT_FALSE(Top().Missing);
    EXPECT_FALSE(ExactFile(Top(), "keep.jpg")->Missing);
    EXPECT_TRUE(ExactFile(Top(), "gone.jpg")->Missing);
    EXPECT_EQ(ExactFolder(Top(), "sub"), sub);
    EXPECT_TRUE(sub->Missing);
    EXPECT_TRUE(deep->Missing);
    EXPECT_TRUE(ExactFile(*deep, "d.jpg")->Missing);
    EXPECT_TRUE(ExactFile(*sub, "s.jpg")->Missing);
    ExpectAnalysisKept(*ExactFile(*deep, "d.jpg"), 8);

    // Put back unchanged, they return with their data.
    Write("gone.jpg", "gone");
    // s.jpg is not put back, so it stays missing although its folder returns.
    Write("sub/deep/d.jpg", "dd");
    Rescan();
    EXPECT_FALSE(ExactFile(Top(), "gone.jpg")->Missing);
    ExpectAnalysisKept(*ExactFile(Top(), "gone.jpg"), 7);
    EXPECT_FALSE(sub->Missing);
    EXPECT_FALSE(deep->Missing);
    ExpectAnalysisKept(*ExactFile(*deep, "d.jpg"), 8);
    EXPECT_TRUE(ExactFile(*sub, "s.jpg")->Missing);
    EXPECT_EQ(FileNames(Top()), (std::vector<std::string>{"gone.jpg", "keep.jpg"}));
}

TEST_F(FolderScanTest, CatalogedDirectoryGoneLeavesWholeTreeMissing)
{
    Write("a.jpg", "a");
    Write("sub/b.jpg", "b");
    Rescan();
    // The top folder can no longer be listed, so no entry below it is revived at any depth.
    fs::remove_all(pics);
    Rescan();
    EXPECT_TRUE(Top().Missing);
    EXPECT_TRUE(ExactFile(Top(), "a.jpg")->Missing);
    EXPECT_TRUE(ExactFolder(Top(), "sub")->Missing);
    EXPECT_TRUE(ExactFile(*ExactFolder(Top(), "sub"), "b.jpg")->Missing);
}

// A folder that cannot be listed is no error and changes nothing: after a merge rescan what it
// held stays missing with its data. Its parent still lists it, so its own entry is present; the
// cataloged folder itself unreadable leaves the whole tree missing.
TEST_F(FolderScanTest, UnreadableFolderLeavesItsEntriesMissing)
{
    Write("a.jpg", "a");
    Write("locked/b.jpg", "b");
    Write("locked/deep/c.jpg", "c");
    Rescan();
    TTWFolderNode* locked = ExactFolder(Top(), "locked");
    Analyse(*ExactFile(*locked, "b.jpg"), 5);
    // Readable by everyone (the switched user keeps the superuser's group), but for the locked folder.
    constexpr fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
    constexpr fs::perms passable =
        fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const fs::path& p : {disk.path(), pics})
        fs::permissions(p, readable);
    // The content can no longer be listed by an ordinary user, but the name still appears in the
    // listing of Pics.
    fs::permissions(pics / "locked", fs::perms::none);
    {
        // The superuser could list the locked folder anyway, so this block runs with an ordinary
        // user's rights. AT_EACCESS makes the check use the effective user; Pics must be readable
        // to that user, or the rescan would fail one level too high.
        qvtest::OrdinaryUser user;
        if (!user.Ready() || faccessat(AT_FDCWD, pics.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
            fs::permissions(pics / "locked", fs::perms::owner_all);
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        }
        Rescan();
        EXPECT_FALSE(Top().Missing);
        EXPECT_FALSE(ExactFile(Top(), "a.jpg")->Missing);
        EXPECT_EQ(ExactFolder(Top(), "locked"), locked);
        EXPECT_FALSE(locked->Missing);
        EXPECT_TRUE(ExactFile(*locked, "b.jpg")->Missing);
        ExpectAnalysisKept(*ExactFile(*locked, "b.jpg"), 5);
        EXPECT_TRUE(ExactFolder(*locked, "deep")->Missing);
    }
    // The cataloged folder itself can be passed through but not listed.
    fs::permissions(pics, passable);
    {
        qvtest::OrdinaryUser user;
        Rescan();
    }
    fs::permissions(pics, readable);
    EXPECT_TRUE(Top().Missing);
    EXPECT_TRUE(ExactFile(Top(), "a.jpg")->Missing);
    // Unlike before, locked is missing as well: its parent was not listed, so nothing revived it.
    EXPECT_TRUE(locked->Missing);

    fs::permissions(pics / "locked", fs::perms::owner_all);
    Rescan();
    // Size and date never changed, so the data is still valid after two rescans that could not see
    // the file.
    EXPECT_FALSE(ExactFile(*locked, "b.jpg")->Missing);
    ExpectAnalysisKept(*ExactFile(*locked, "b.jpg"), 5);
}

TEST_F(FolderScanTest, RescanVariants)
{
    Write("top.jpg", "t");
    Write("sub/s.jpg", "s");
    Write("sub/inner/i.jpg", "i");

    struct Case
    {
        bool recursive, files, merge;
        bool subPresent;    // the entry of sub is still (or again) present
        bool subFilesKept;  // sub's file entry is there and present
        bool subFolderKept; // sub\inner is there and present
        bool topFileKept;   // top.jpg is there, present, with its CRC
    };
    // Without recursion, sub is revived by the listing of Pics but nothing below it is. Without
    // files, no file is revived at any depth, while folders still are. Without merge the tree
    // starts empty, so top.jpg may come back but without its CRC of 5, and then counts as not
    // kept.
    const std::vector<Case> cases = {
        {true, true, true, true, true, true, true},
        {false, true, true, true, false, false, true}, // children revived, their content not
        {true, false, true, true, false, true, false}, // every file stays missing
        {false, false, true, true, false, false, false},
        {true, true, false, true, true, true, false},    // rebuilt: top.jpg comes back new
        {false, true, false, true, false, false, false}, // child entries empty
        {true, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R=" << c.recursive << " F=" << c.files << " M=" << c.merge);
        // Each case starts from a fresh, full tree. The name is set again after Clear because it
        // must equal Path for the merge to keep anything.
        Top().Clear();
        Top().Name = root.Path;
        Rescan();
        Analyse(*ExactFile(Top(), "top.jpg"), 5);

        Rescan(c.recursive, c.files, c.merge);

        TTWFolderNode* sub = ExactFolder(Top(), "sub");
        ASSERT_NE(sub, nullptr);
        // One entry in every case: a merge must not add a second sub, and a rebuild must not leave
        // the old one behind.
        EXPECT_EQ(FolderNames(Top()), std::vector<std::string>{"sub"});
        EXPECT_EQ(!sub->Missing, c.subPresent);
        const TTWFileNode* s = ExactFile(*sub, "s.jpg");
        // A node that is absent and one that is flagged missing both count as not kept, so the
        // null test comes first.
        EXPECT_EQ(s && !s->Missing, c.subFilesKept);
        const TTWFolderNode* inner = ExactFolder(*sub, "inner");
        EXPECT_EQ(inner && !inner->Missing, c.subFolderKept);
        const TTWFileNode* top = ExactFile(Top(), "top.jpg");
        EXPECT_EQ(top && !top->Missing && top->CRC == 5, c.topFileKept);
        if (!c.merge) {
            // Nothing of the old tree survives a rescan without merge.
            EXPECT_EQ(top != nullptr, c.files);
            if (!c.recursive) {
                EXPECT_TRUE(sub->FirstChild == nullptr && sub->FirstFile == nullptr);
            }
        }
        if (c.merge && !c.files) {
            // After a merge the node from the first scan is still in the list, so it can be read
            // without a null test.
            EXPECT_TRUE(top->Missing);
        }
    }
}

TEST_F(FolderScanTest, FileReplacedByFolderOfTheSameName)
{
    Write("thing", "file");
    Rescan();
    Analyse(*ExactFile(Top(), "thing"), 9);
    fs::remove(pics / "thing");
    Write("thing/inside.jpg", "x");
    Rescan();
    // Files and folders are kept in separate lists, so the old file entry stays, flagged missing,
    // beside the new folder of the same name.
    EXPECT_TRUE(ExactFile(Top(), "thing")->Missing);
    ASSERT_NE(ExactFolder(Top(), "thing"), nullptr);
    EXPECT_FALSE(ExactFolder(Top(), "thing")->Missing);
    EXPECT_NE(ExactFile(*ExactFolder(Top(), "thing"), "inside.jpg"), nullptr);
}

TEST_F(FolderScanTest, RootFolderNamedForAnotherPathStartsEmpty)
{
    Write("a.jpg", "a");
    Rescan();
    Analyse(*ExactFile(Top(), "a.jpg"), 3);
    // The tree now claims to belong to another path. Even a merge rescan must then discard the old
    // entries and their data, and set the name from Path again.
    Top().Name = "D:\\Elsewhere";
    Rescan();
    EXPECT_EQ(Top().Name, "D:\\Pics");
    ASSERT_NE(Top().FirstFile, nullptr);
    EXPECT_EQ(Top().FirstFile, Top().LastFile);
    EXPECT_EQ(Top().FirstFile->CRC, 0);
}

TEST(FolderScan, EmptyDriveRootYieldsNothingAndStaysMissing)
{
    qvtest::TempDir emptyDisk;
    qv::FakeDriveTableScope table(
        std::vector<qv::DriveEntry>{Drive('E', emptyDisk.str(), qv::DRIVE_REMOVABLE, "STICK")});
    TTWRootNode stick(nullptr);
    stick.Path = "E:\\";
    stick.RootFolder->Name = stick.Path;
    stick.RootFolder->Rescan(true, true, true);
    // An empty drive root does not list even "." and "..", so the scan finds nothing that would
    // clear the flag. One file is enough to clear it below.
    EXPECT_TRUE(stick.RootFolder->Missing);
    emptyDisk.write("a.jpg", "a");
    stick.RootFolder->Rescan(true, true, true);
    EXPECT_FALSE(stick.RootFolder->Missing);
    // The root path already ends in a backslash, and the full path must not get a second one.
    EXPECT_EQ(stick.RootFolder->FirstFile->GetFullPath(), "E:\\a.jpg");
}

// Adds a folder's own files before those of its children, depth first. The list is not cleared
// here, so the caller must empty it before using it again.
void CollectFiles(const TTWFolderNode& folder, std::vector<std::string>& paths)
{
    for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next)
        paths.push_back(f->GetFullPath());
    for (const TTWFolderNode* c = folder.FirstChild; c; c = c->Next)
        CollectFiles(*c, paths);
}

// On the host's own drives: the stick's files are cataloged under its letter only, never a second
// time through the folder it is mounted in.
TEST(FolderScan, FolderHoldingAnotherDrivesMountLeavesTheMountOut)
{
    qvtest::LoopMount stick("QVSCANSTICK");
    if (!stick.Mounted())
        GTEST_SKIP() << "loop mounting is not permitted here";
    qvtest::TempDir letters;
    qv::SetDriveLettersFile((letters.path() / "drives.lst").string());
    // This folder holds the image file, photo.jpg and the mount point itself, so the scan meets
    // another drive among plain entries.
    const fs::path above = stick.MountPoint().parent_path();
    fs::create_directories(stick.MountPoint() / "DCIM");
    std::ofstream(stick.MountPoint() / "DCIM" / "a.jpg") << "on the stick";
    std::ofstream(above / "photo.jpg") << "beside it";
    // The table must know the mount point by now, since the result is used without a null check.
    // Only the letter is copied out, so nothing refers to the table afterwards.
    const char letter = qv::CurrentDriveTable()->FindHostPath(stick.MountPoint().string())->letter;
    ASSERT_NE(letter, 'C');

    TTWRootNode folder(nullptr);
    folder.Path = qv::ToDrivePath(above.string()).value() + "\\";
    folder.RootFolder->Name = folder.Path;
    folder.RootFolder->Rescan(true, true, true);
    std::vector<std::string> files;
    CollectFiles(*folder.RootFolder, files);
    EXPECT_EQ(files, (std::vector<std::string>{folder.Path + "image", folder.Path + "photo.jpg"}));
    // The mount point does not even leave an empty folder entry.
    EXPECT_EQ(folder.RootFolder->FirstChild, nullptr);

    TTWRootNode own(nullptr);
    // Scanned under its own letter, the same mount does yield its file, so the first scan left it
    // out for lying on another drive and not for being a mount.
    own.Path = std::string(1, letter) + ":\\";
    own.RootFolder->Name = own.Path;
    own.RootFolder->Rescan(true, true, true);
    files.clear();
    CollectFiles(*own.RootFolder, files);
    EXPECT_EQ(files, std::vector<std::string>{own.Path + "DCIM\\a.jpg"});
    qv::SetDriveLettersFile("");
}

TEST_F(FolderScanTest, HugeFilesKeepTheLow32BitsOfTheirSizeAsSigned)
{
    struct Case
    {
        const char* name;
        std::uint64_t size;
        std::int32_t stored;
    };
    // The low 32 bits are read as signed: 2^32 + 5 leaves 5, while 3 * 2^30 = 3221225472 has the
    // top bit set and becomes 3221225472 - 4294967296 = -1073741824.
    const std::vector<Case> cases = {
        {"4g-plus-5.bin", (std::uint64_t{1} << 32) + 5, 5},
        {"3g.bin", std::uint64_t{3} << 30, -1073741824},
    };
    for (const Case& c : cases) {
        const fs::path p = Write(c.name, "");
        fs::resize_file(p, c.size); // sparse: takes no space
    }
    Rescan();
    for (const Case& c : cases)
        EXPECT_EQ(ExactFile(Top(), c.name)->Size, c.stored) << c.name;
}

TEST_F(FolderScanTest, LinkBackUpThePathIsNotFollowed)
{
    Write("a/b/x.jpg", "x");
    // A relative target is resolved from the folder holding the link, so ".." in a/b leads to a.
    // The next link leads to Pics by its full path. Both targets lie above their link, so
    // following either would go round in a circle.
    fs::create_directory_symlink("..", pics / "a" / "b" / "up");
    fs::create_directory_symlink(pics, pics / "a" / "top");
    Rescan();
    TTWFolderNode* b = ExactFolder(*ExactFolder(Top(), "a"), "b");
    ASSERT_NE(b, nullptr);
    // The links are listed as folders but not descended into.
    TTWFolderNode* up = ExactFolder(*b, "up");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->FirstChild, nullptr);
    EXPECT_EQ(up->FirstFile, nullptr);
    EXPECT_EQ(ExactFolder(*ExactFolder(Top(), "a"), "top")->FirstChild, nullptr);
    EXPECT_NE(ExactFile(*b, "x.jpg"), nullptr);
}

// Names on this disk are case-sensitive. A byte-exact name must win over a folded one, and a
// folded name may only take an entry no other name of the listing took.
TEST_F(FolderScanTest, NamesDifferingOnlyInCaseStayApart)
{
    Write("a.jpg", "lower");
    Write("A.JPG", "UP");
    Write("Dir/in-upper.jpg", "1");
    Write("dir/in-lower.jpg", "2");
    Rescan();
    // Upper case comes before lower case in byte order. The sizes 2 and 5 tell which content went
    // to which entry.
    ASSERT_EQ(FileNames(Top()), (std::vector<std::string>{"A.JPG", "a.jpg"}));
    EXPECT_EQ(ExactFile(Top(), "A.JPG")->Size, 2);
    EXPECT_EQ(ExactFile(Top(), "a.jpg")->Size, 5);
    ASSERT_EQ(FolderNames(Top()), (std::vector<std::string>{"Dir", "dir"}));
    EXPECT_EQ(FileNames(*ExactFolder(Top(), "Dir")), std::vector<std::string>{"in-upper.jpg"});
    EXPECT_EQ(FileNames(*ExactFolder(Top(), "dir")), std::vector<std::string>{"in-lower.jpg"});

    Analyse(*ExactFile(Top(), "A.JPG"), 1);
    Analyse(*ExactFile(Top(), "a.jpg"), 2);
    // Each name now has an exact and a folded candidate; the two CRC values would show it if the
    // entries were swapped.
    Rescan();
    EXPECT_EQ(FileNames(Top()), (std::vector<std::string>{"A.JPG", "a.jpg"}));
    ExpectAnalysisKept(*ExactFile(Top(), "A.JPG"), 1);
    ExpectAnalysisKept(*ExactFile(Top(), "a.jpg"), 2);
}

TEST_F(FolderScanTest, NewNameInOtherCaseDoesNotTakeTheEntryOfAnExactName)
{
    Write("a.jpg", "lower");
    Rescan();
    Analyse(*ExactFile(Top(), "a.jpg"), 4);
    const TTWFileNode* entry = ExactFile(Top(), "a.jpg");
    // Listed before a.jpg, the new A.JPG must not take a.jpg's entry.
    Write("A.JPG", "UP");
    Rescan();
    // Exact names must be settled for the whole listing before folded ones are tried. Taking the
    // first folded match would hand this node, with its CRC of 4, to the new file.
    EXPECT_EQ(ExactFile(Top(), "a.jpg"), entry);
    ExpectAnalysisKept(*entry, 4);
    ASSERT_NE(ExactFile(Top(), "A.JPG"), nullptr);
    EXPECT_EQ(ExactFile(Top(), "A.JPG")->CRC, 0);
    EXPECT_EQ(ExactFile(Top(), "A.JPG")->Size, 2);
}

TEST_F(FolderScanTest, RenameThatOnlyChangesCaseKeepsTheEntryAndTakesTheNewName)
{
    Write("photo.jpg", "p");
    Write("Album/x.jpg", "x");
    Rescan();
    TTWFileNode* photo = ExactFile(Top(), "photo.jpg");
    TTWFolderNode* album = ExactFolder(Top(), "Album");
    Analyse(*photo, 6);
    // A rename leaves size and date alone, so once the entry is found by its folded name it counts
    // as unchanged and keeps its data.
    fs::rename(pics / "photo.jpg", pics / "PHOTO.JPG");
    fs::rename(pics / "Album", pics / "ALBUM");
    Rescan();
    // First and last are both the old node, so the rename neither added an entry nor left one
    // behind as missing.
    EXPECT_EQ(Top().FirstFile, photo);
    EXPECT_EQ(Top().LastFile, photo);
    EXPECT_EQ(photo->Name, "PHOTO.JPG");
    EXPECT_FALSE(photo->Missing);
    ExpectAnalysisKept(*photo, 6);
    EXPECT_EQ(Top().FirstChild, album);
    EXPECT_EQ(Top().LastChild, album);
    EXPECT_EQ(album->Name, "ALBUM");
    EXPECT_FALSE(album->FirstFile->Missing);
    EXPECT_EQ(album->FirstFile->GetFullPath(), "D:\\Pics\\ALBUM\\x.jpg");
}

TEST_F(FolderScanTest, FirstOfTwoEqualSiblingsIsTheOneFound)
{
    // A scan without merge appends whatever it lists, even next to entries of the same name.
    Write("a.jpg", "a");
    Rescan();
    // Scan is called directly, without the clearing that a Rescan without merge does first, so a
    // second node of the same name appears.
    Top().Scan(true, true, false);
    ASSERT_EQ(FileNames(Top()), (std::vector<std::string>{"a.jpg", "a.jpg"}));
    TTWFileNode* first = Top().FirstFile;
    TTWFileNode* second = Top().LastFile;
    Analyse(*first, 1);
    Analyse(*second, 2);
    Write("a.jpg", "changed");
    // One listed name can revive only one node. The first takes it and loses its data, as the size
    // went from 1 to 7 bytes; the second stays missing and keeps CRC 2.
    Rescan();
    EXPECT_FALSE(first->Missing);
    EXPECT_EQ(first->CRC, 0);
    EXPECT_TRUE(second->Missing);
    ExpectAnalysisKept(*second, 2);
}

// A rescan that has to free entries may do so inside a refresh, which holds no pointer into the
// tree meanwhile, but not inside an analysis or a search that walks the tree.
TEST_F(FolderScanTest, RescanFreesOnlyWhereNoOtherRunWalksTheTree)
{
    Write("a.jpg", "a");
    Rescan();
    for (const qv::RunKind kind : {qv::RunKind::Analysis, qv::RunKind::Search}) {
        qv::RunGuard run(root.Runs(), kind);
        // A different name forces even a merge rescan to discard the tree, so it would have to
        // free nodes and must throw. The tree has to be still there afterwards, and the right name
        // is put back for the next turn.
        Top().Name = "D:\\Elsewhere";
        EXPECT_THROW(Rescan(), ETWException);
        EXPECT_THROW(Rescan(true, true, false), ETWException);
        EXPECT_NE(Top().FirstFile, nullptr);
        Top().Name = root.Path;
    }
    // A mark on the old node, so that a 0 after the refresh shows it was replaced.
    Top().FirstFile->CRC = 77;
    {
        qv::RunGuard run(root.Runs(), qv::RunKind::Refresh);
        Rescan(true, true, false);
    }
    ASSERT_NE(Top().FirstFile, nullptr);
    EXPECT_EQ(Top().FirstFile, Top().LastFile);
    EXPECT_EQ(Top().FirstFile->CRC, 0); // rebuilt from nothing
}

// Folders that link to one another form paths without end in number though none leads back up
// its own path: a scan that followed every link would never finish. Through a link the scan
// enters only a folder it has not entered yet; real folders are always scanned.
TEST_F(FolderScanTest, LinksBetweenSiblingsAreFollowedIntoEachFolderOnce)
{
    constexpr int kFolders = 7;
    // Seven folders with six links each make 42 links. Their targets are relative to the folder
    // holding the link, hence the leading "../".
    for (int i = 0; i < kFolders; ++i) {
        const std::string name = "f" + std::to_string(i);
        Write(name + "/" + name + ".jpg", "x");
        for (int j = 0; j < kFolders; ++j)
            if (j != i)
                fs::create_directory_symlink("../f" + std::to_string(j), pics / name / ("to-f" + std::to_string(j)));
    }
    Rescan();

    std::map<std::string, int> seen;
    // The walk calls itself by name, which a lambda held in a plain auto variable could not do.
    const std::function<void(const TTWFolderNode&)> walk = [&](const TTWFolderNode& folder) {
        for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next)
            ++seen[f->Name];
        for (const TTWFolderNode* c = folder.FirstChild; c; c = c->Next)
            walk(*c);
    };
    walk(Top());
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFolders));
    // If f1 is entered through a link in f0, its file is counted there and again in the real f1,
    // which gives 2. A higher count would mean a second link was followed.
    for (const auto& [name, count] : seen)
        EXPECT_LE(count, 2) << name; // in its own folder, and at most once through a link
    for (int i = 0; i < kFolders; ++i) {
        const TTWFolderNode* real = ExactFolder(Top(), "f" + std::to_string(i));
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(FolderNames(*real).size(), static_cast<std::size_t>(kFolders - 1)); // every link is listed
        EXPECT_NE(ExactFile(*real, "f" + std::to_string(i) + ".jpg"), nullptr);
    }
}
