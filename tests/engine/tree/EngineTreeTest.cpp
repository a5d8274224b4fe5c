/*
 * Exercises the tree itself: file and folder chains, paths, name lookup, counting, deletion and
 * the handing down of handlers. Files and child folders hang in doubly linked chains whose two
 * ends are stored in the folder, so each insertion or removal has to keep Prev, Next and both ends
 * in step; two helpers walk the chains to verify that. Most tests start from a cataloged folder or
 * a database without a manager, which is enough unless handlers or the list of databases are
 * involved. Freeing a node also frees what lies below it and unlinks it from its neighbours.
 */
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the names in chain order by following Next, so a comparison checks both the content and
// the order.
std::vector<std::string> FileNames(const TTWFolderNode& folder)
{
    std::vector<std::string> names;
    for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next)
        names.push_back(f->Name);
    return names;
}

// Walks the file chain both ways and checks the links agree with the folder's ends.
void ExpectSoundFileChain(const TTWFolderNode& folder)
{
    // Both ends are set or both are null; a folder with only one of them is broken.
    EXPECT_EQ(folder.FirstFile == nullptr, folder.LastFile == nullptr);
    const TTWFileNode* prev = nullptr;
    for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next) {
        EXPECT_EQ(f->Prev, prev);
        EXPECT_EQ(f->Folder, &folder);
        prev = f;
    }
    // After the walk prev is the last file reached, or null for an empty folder, so this one check
    // covers both cases.
    EXPECT_EQ(folder.LastFile, prev);
}

// The same walk for child folders, which must in addition share the Root of the folder they are
// in.
void ExpectSoundChildChain(const TTWFolderNode& folder)
{
    EXPECT_EQ(folder.FirstChild == nullptr, folder.LastChild == nullptr);
    const TTWFolderNode* prev = nullptr;
    for (const TTWFolderNode* c = folder.FirstChild; c; c = c->Next) {
        EXPECT_EQ(c->Prev, prev);
        EXPECT_EQ(c->Parent, &folder);
        EXPECT_EQ(c->Root, folder.Root);
        prev = c;
    }
    EXPECT_EQ(folder.LastChild, prev);
}

} // namespace

// The first file has to become both ends with no neighbours; later ones are appended behind it.
TEST(EngineTree, FirstAppendedFileIsBothEndsAndChainKeepsOrder)
{
    TTWRootNode root(nullptr);
    TTWFolderNode& folder = *root.RootFolder;
    TTWFileNode* a = folder.AddFile("a.jpg");
    EXPECT_EQ(folder.FirstFile, a);
    EXPECT_EQ(folder.LastFile, a);
    EXPECT_EQ(a->Prev, nullptr);
    EXPECT_EQ(a->Next, nullptr);
    folder.AddFile("b.jpg");
    folder.AddFile("c.jpg");
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    ExpectSoundFileChain(folder);
}

TEST(EngineTree, DestroyingAFileOrFolderRelinksItsNeighbours)
{
    TTWRootNode root(nullptr);
    TTWFolderNode& folder = *root.RootFolder;
    folder.AddFile("a");
    TTWFileNode* b = folder.AddFile("b");
    folder.AddFile("c");
    // Removes from the middle, where a and c must be joined. The next two calls remove at an end,
    // the second of them the only file left, after which both ends must be null.
    FreeFileNode(b);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"a", "c"}));
    ExpectSoundFileChain(folder);
    FreeFileNode(folder.FirstFile);
    FreeFileNode(folder.LastFile);
    EXPECT_EQ(folder.FirstFile, nullptr);
    EXPECT_EQ(folder.LastFile, nullptr);

    TTWFolderNode* x = folder.AddFolder("x");
    EXPECT_EQ(folder.FirstChild, x);
    EXPECT_EQ(folder.LastChild, x);
    TTWFolderNode* y = folder.AddFolder("y");
    TTWFolderNode* z = folder.AddFolder("z");
    // Gives the middle folder a subtree, so freeing it has to take the nested folder and file
    // along as well as relink x and z.
    y->AddFolder("deep")->AddFile("f");
    FreeFolderNode(y);
    EXPECT_EQ(x->Next, z);
    EXPECT_EQ(z->Prev, x);
    ExpectSoundChildChain(folder);
    FreeFolderNode(x);
    FreeFolderNode(z);
    EXPECT_EQ(folder.FirstChild, nullptr);
    EXPECT_EQ(folder.LastChild, nullptr);
}

TEST(EngineTree, DeletingACatalogedFolderReleasesItsTree)
{
    // Runs under the leak checker: every node of the tree must be freed.
    TTWCatalog catalog(nullptr);
    TTWRootNode* root = catalog.AddRoot();
    EXPECT_EQ(root->Catalog, &catalog);
    TTWFolderNode* sub = root->RootFolder->AddFolder("sub");
    // One file carries a signature and one does not, and they sit at different depths, so the
    // release is checked for each.
    sub->AddFile("a.jpg")->Signature.Create();
    sub->AddFolder("deeper")->AddFile("b.jpg");
    catalog.DeleteRoot(0);
    EXPECT_EQ(catalog.Roots.Count(), 0);
}

TEST(EngineTree, StrayFolderOfATreeDoesNotCutTheRootFolderOff)
{
    TTWRootNode root(nullptr);
    TTWFolderNode* rootFolder = root.RootFolder;
    // Names the root as its tree but is not the root's RootFolder. Its destructor may clear that
    // link only if the link points to itself, or the real root folder would be lost.
    delete new TTWFolderNode(&root);
    EXPECT_EQ(root.RootFolder, rootFolder);
    // The root folder itself does let go when it is destroyed.
    delete rootFolder;
    // Without this reset the root would be left holding a pointer to a freed folder.
    EXPECT_EQ(root.RootFolder, nullptr);
}

// Adding to a missing folder returns null, so callers must check the result before using it.
// Entries that were there before the flag was set remain.
TEST(EngineTree, MissingFolderAcceptsNothing)
{
    TTWRootNode root(nullptr);
    TTWFolderNode& folder = *root.RootFolder;
    folder.AddFile("kept");
    folder.Missing = true;
    EXPECT_EQ(folder.AddFolder("x"), nullptr);
    EXPECT_EQ(folder.AddFile("y"), nullptr);
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"kept"});
    EXPECT_EQ(folder.FirstChild, nullptr);
}

TEST(EngineTree, FullPaths)
{
    struct Case
    {
        const char* rootName;
        const char* folderPath;
        const char* filePath;
    };
    const Case cases[] = {
        {"D:\\Pics", "D:\\Pics\\2004\\", "D:\\Pics\\2004\\a.jpg"},
        {"D:\\Pics\\", "D:\\Pics\\2004\\", "D:\\Pics\\2004\\a.jpg"},
        {"D:\\", "D:\\2004\\", "D:\\2004\\a.jpg"},
        {"", "2004\\", "2004\\a.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootName);
        TTWRootNode root(nullptr);
        root.RootFolder->Name = c.rootName;
        TTWFolderNode* sub = root.RootFolder->AddFolder("2004");
        EXPECT_EQ(sub->GetFullPath(), c.folderPath);
        EXPECT_EQ(sub->AddFile("a.jpg")->GetFullPath(), c.filePath);
    }

    TTWRootNode root(nullptr);
    root.RootFolder->Name = "D:\\";
    EXPECT_EQ(root.RootFolder->AddFile("a.jpg")->GetFullPath(), "D:\\a.jpg");
    root.RootFolder->Name.clear();
    EXPECT_EQ(root.RootFolder->FirstFile->GetFullPath(), "a.jpg");

    // A file with no folder has nothing to put before its name, and its lookups of root and
    // database return null instead of following a missing link.
    TTWFileNode orphan(nullptr);
    orphan.Name = "bare.gif";
    EXPECT_EQ(orphan.GetFullPath(), "bare.gif");
    EXPECT_EQ(orphan.GetRoot(), nullptr);
    EXPECT_EQ(orphan.GetCatalog(), nullptr);
}

TEST(EngineTree, FileFindsItsRootAndCatalog)
{
    TTWCatalog catalog(nullptr);
    TTWRootNode* root = catalog.AddRoot();
    TTWFileNode* file = root->RootFolder->AddFolder("a")->AddFile("f");
    EXPECT_EQ(file->GetRoot(), root);
    EXPECT_EQ(file->GetCatalog(), &catalog);
    // Here the file has a folder but the folder has no root, which must also end in null.
    TTWFolderNode loose(nullptr);
    EXPECT_EQ(loose.AddFile("g")->GetRoot(), nullptr);
}

TEST(EngineTree, FindFoldsAsciiLettersOnlyAndTakesTheFirstMatch)
{
    TTWRootNode root(nullptr);
    TTWFolderNode& folder = *root.RootFolder;
    TTWFileNode* photo = folder.AddFile("photo.jpg");
    TTWFileNode* accented = folder.AddFile("\xC3\xA9t\xC3\xA9.jpg"); // été.jpg
    TTWFileNode* wide = folder.AddFile("\xEF\xBD\x81.jpg");          // full-width a
    EXPECT_EQ(folder.FindFile("PHOTO.JPG"), photo);
    // The accented bytes are identical and only the T and the extension differ in case, so this
    // matches. The next search changes the accented bytes themselves and finds nothing.
    EXPECT_EQ(folder.FindFile("\xC3\xA9T\xC3\xA9.JPG"), accented);
    EXPECT_EQ(folder.FindFile("\xC3\x89T\xC3\x89.JPG"), nullptr); // ÉTÉ: not folded
    EXPECT_EQ(folder.FindFile("\xEF\xBC\xA1.jpg"), nullptr);      // full-width A
    EXPECT_EQ(folder.FindFile("\xEF\xBD\x81.JPG"), wide);
    // A name that is merely the beginning of another does not match.
    EXPECT_EQ(folder.FindFile("photo.jp"), nullptr);

    TTWFolderNode* first = folder.AddFolder("Album");
    // Adding does not look for an existing name, so two folders that differ only in case can stand
    // side by side; the search returns the earlier one.
    folder.AddFolder("ALBUM");
    EXPECT_EQ(folder.FindFolder("album"), first);
    EXPECT_EQ(folder.FindFolder("other"), nullptr);
}

TEST(EngineTree, ClearKeepsTheFolderItselfAndClearFilesKeepsChildren)
{
    TTWRootNode root(nullptr);
    TTWFolderNode& folder = *root.RootFolder;
    folder.Name = "C:\\x";
    folder.AddFolder("sub")->AddFile("s");
    folder.AddFile("f");
    folder.ClearFiles();
    EXPECT_EQ(folder.FirstFile, nullptr);
    EXPECT_NE(folder.FirstChild, nullptr);
    // Stores counts while sub and its file s still exist: 1 folder, 1 file, none analyzed. Clear
    // leaves them as they are, which is why the last check still expects {1, 1, 0}.
    folder.CountItems();
    folder.Clear();
    EXPECT_EQ(folder.FirstChild, nullptr);
    EXPECT_EQ(folder.LastChild, nullptr);
    EXPECT_EQ(folder.Name, "");
    // Clear empties the folder and its name but keeps its place in the tree.
    EXPECT_EQ(folder.Root, &root);
    EXPECT_EQ(folder.Counts, (TTWCounts{1, 1, 0}));
}

// A file counts unless it is itself missing, and a missing folder is left out while its contents
// are still counted. Analyzed means that the CRC is not zero.
TEST(EngineTree, CountsFollowTheMissingFlagsAndTheCrcAlone)
{
    TTWCatalog catalog(nullptr);
    TTWRootNode* root = catalog.AddRoot();
    TTWFolderNode* top = root->RootFolder;
    TTWFileNode* analysed = top->AddFile("analysed");
    analysed->CRC = 0x1234;
    // A signature without a CRC does not make the file analyzed.
    top->AddFile("signature only")->Signature.Create();
    TTWFileNode* gone = top->AddFile("gone");
    // A CRC does not help a missing file: it is left out of both the files and the analyzed files.
    gone->CRC = 7;
    gone->Missing = true;
    TTWFolderNode* missing = top->AddFolder("missing");
    TTWFolderNode* below = missing->AddFolder("below"); // present, under a missing folder
    below->AddFile("deep")->CRC = -1;                   // a CRC with the top bit set
    missing->AddFile("in missing");
    // Set only after the entries were added, because a missing folder refuses new ones.
    missing->Missing = true;
    TTWFolderNode* missingBelow = below->AddFolder("missing below");
    missingBelow->Missing = true;

    // Folders: only below, since the other two are missing. Files: analysed, signature only, deep
    // and in missing make 4. Analyzed: analysed and deep make 2.
    EXPECT_EQ(top->CountItems(), (TTWCounts{1, 4, 2}));
    EXPECT_EQ(missing->Counts, (TTWCounts{1, 2, 1}));
    // The cataloged folder adds 1 for its root folder, so 1 becomes 2.
    EXPECT_EQ(root->UpdateCounts(), (TTWCounts{2, 4, 2}));
    EXPECT_EQ(root->Counts, (TTWCounts{2, 4, 2}));

    // The root folder counts as one folder even when it is missing.
    top->Missing = true;
    EXPECT_EQ(root->UpdateCounts(), (TTWCounts{2, 4, 2}));

    catalog.AddRoot();
    // The second cataloged folder is empty but brings its own root folder, so 2 becomes 3.
    EXPECT_EQ(catalog.CountItems(), (TTWCounts{3, 4, 2}));
    EXPECT_EQ(catalog.Counts, (TTWCounts{3, 4, 2}));

    // Clearing a database keeps its file name and last counts until the next counting.
    catalog.Name = "db";
    catalog.FileName = "C:\\db.qdb";
    catalog.Clear();
    EXPECT_EQ(catalog.Roots.Count(), 0);
    EXPECT_EQ(catalog.Name, "");
    EXPECT_EQ(catalog.FileName, "C:\\db.qdb");
    EXPECT_EQ(catalog.Counts, (TTWCounts{3, 4, 2}));
    catalog.UpdateCounts();
    EXPECT_EQ(catalog.Counts, (TTWCounts{}));
}

TEST(EngineTree, DeleteRootBoundsAndListIndexErrors)
{
    TTWCatalog catalog(nullptr);
    TTWRootNode* first = catalog.AddRoot();
    TTWRootNode* second = catalog.AddRoot();
    EXPECT_EQ(catalog.Roots.IndexOf(second), 1);
    // A pointer that is not in the list gives -1 and no exception.
    EXPECT_EQ(catalog.Roots.IndexOf(nullptr), -1);
    catalog.DeleteRoot(2); // the count: nothing
    EXPECT_EQ(catalog.Roots.Count(), 2);
    try {
        catalog.DeleteRoot(-1);
        FAIL() << "no index error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_THROW(catalog.Roots.GetItem(2), EListError);
    // The index error can also be caught as std::out_of_range.
    EXPECT_THROW(catalog.Roots.GetItem(-1), std::out_of_range);
    EXPECT_EQ(catalog.Roots.GetItem(0), first);
    catalog.DeleteRoot(0);
    EXPECT_EQ(catalog.Roots.GetItem(0), second);
}

TEST(EngineTree, HandlersAreSnapshotsTakenAtCreation)
{
    TTWCatalogManager manager;
    std::vector<std::string> calls;
    // Each handler puts its own word before the file name, so the recorded calls show which
    // binding a file ended up with.
    manager.OnAnalyzeFile = [&](TTWFileNode* f, bool, bool, bool&) { calls.push_back("early " + f->Name); };
    TTWCatalog* early = manager.AddCatalog();
    manager.OnAnalyzeFile = [&](TTWFileNode* f, bool, bool, bool&) { calls.push_back("late " + f->Name); };
    manager.OnAnalyzeFileError = [&](TTWFileNode*, bool, bool, const std::exception&) {};
    TTWCatalog* late = manager.AddCatalog();

    TTWFileNode* a = early->AddRoot()->RootFolder->AddFolder("x")->AddFile("a");
    TTWFileNode* b = late->AddRoot()->RootFolder->AddFile("b");
    bool inherit = true;
    ASSERT_TRUE(a->OnAnalyzeFile());
    a->OnAnalyzeFile()(a, true, true, inherit);
    b->OnAnalyzeFile()(b, true, true, inherit);
    EXPECT_EQ(calls, (std::vector<std::string>{"early a", "late b"}));
    // The error handler was bound after the early database was added, so only files under the late
    // one have it.
    EXPECT_FALSE(a->OnAnalyzeFileError());
    EXPECT_TRUE(b->OnAnalyzeFileError());

    // Rebinding an object reaches only what it creates afterwards.
    TTWFolderNode* folder = b->Folder;
    // Empties the folder's own handler. File b was created earlier and keeps its copy, while c is
    // created from the folder afterwards and gets none.
    folder->SetOnAnalyzeFile({});
    EXPECT_TRUE(b->OnAnalyzeFile());
    EXPECT_FALSE(folder->AddFile("c")->OnAnalyzeFile());
    EXPECT_TRUE(folder->AddFolder("d")->OnAnalyzeFile()); // child folders copy the cataloged folder

    // Entries created from one folder share one set instead of holding copies.
    EXPECT_TRUE(folder->FirstFile->Handlers().SameSet(folder->AddFolder("e")->Handlers()));
}

// Handlers originate in the manager; with none above it, the whole tree has empty ones, and
// callers must test a handler before calling it.
TEST(EngineTree, WithoutManagerNothingHasHandlers)
{
    TTWCatalog catalog(nullptr);
    TTWRootNode* root = catalog.AddRoot();
    TTWFileNode* file = root->RootFolder->AddFolder("x")->AddFile("f");
    EXPECT_FALSE(catalog.OnStateChange());
    EXPECT_FALSE(root->OnAnalyzeFile());
    EXPECT_FALSE(file->OnAnalyzeFile());
    EXPECT_FALSE(file->OnAnalyzeFileError());
}

TEST(EngineTree, ListWalkKeepsItsPlaceWhenTheBodyAppends)
{
    // A command run from an event handler in the middle of a walk over the databases may add
    // one; the walk must neither lose its place nor visit the newcomers.
    TTWCatalogManager manager;
    TTWCatalog* a = manager.AddCatalog();
    TTWCatalog* b = manager.AddCatalog();
    std::vector<TTWCatalog*> visited;
    // Plain vector iterators would dangle once the storage moves, and an end read anew on each
    // step would never be reached. Each of the two visits adds 64 databases, so the list ends with
    // 2 + 128 = 130.
    for (TTWCatalog* catalog : manager.Catalogs) {
        visited.push_back(catalog);
        for (int i = 0; i < 64; ++i) // enough to move the list's storage
            manager.AddCatalog();
    }
    EXPECT_EQ(visited, (std::vector<TTWCatalog*>{a, b}));
    EXPECT_EQ(manager.Catalogs.Count(), 2 + 2 * 64);
}
