/*
 * Runs the commands that add, remove and change databases and their folders in a program window,
 * and checks the messages, tree rows, manager contents and button colours that result. A test
 * fills the manager, focuses a row, queues the answers for the dialogs and then triggers a command
 * by name; the answers must be queued first because the command takes them while it runs. Manager
 * and tree are separate, so a database added by hand needs RefreshDatabaseTree before its row can
 * be found. Dialogs answer with host paths, while the program stores and shows C: paths.
 */
#include "ui/databases/DatabasesPageFixture.h"

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "ui/services/SlotGuard.h"
#include "ui/widgets/DirectoryEdit.h"
#include "util/FileBytes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using qvtest::DatabasesPageFixture;
using Lines = std::vector<std::string>;

// The expected messages are compared exactly, blanks at their ends included, so the tests spell
// out the number of blanks here.
std::string Blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

class DatabaseCommandsTest : public DatabasesPageFixture
{
  protected:
    // Alpha with the folders C:\a and C:\b (both on disk), Beta without; Alpha focused.
    void TwoDatabases()
    {
        OpenOnDatabases();
        drive.mkdir("a");
        drive.mkdir("b");
        AddDatabase("Alpha", {"C:\\a", "C:\\b"});
        AddDatabase("Beta");
        // AddDatabase reaches only the manager. Without this rebuild Row() would find neither the
        // databases nor their folders.
        Window().Databases().RefreshDatabaseTree();
    }

    TTWCatalogManager& Manager() { return Window().Manager(); }
    // The index follows the order in the manager. The pointer is good only until that database is
    // removed.
    TTWCatalog* Catalog(int i) { return Manager().Catalogs.GetItem(i); }

    // Everything a command could change: databases with their folders, rows, focus.
    Lines State()
    {
        // Taken from the manager as well as the tree, so a command that changed one and not the
        // other is noticed too.
        Lines state;
        for (TTWCatalog* c : Manager().Catalogs) {
            state.push_back("db " + c->Name + " | " + c->FileName);
            for (TTWRootNode* r : c->Roots)
                state.push_back("  folder " + r->Path + " type " + std::to_string(r->FolderType) + " sub " +
                                std::to_string(r->IncludeSubfolders));
        }
        for (const std::string& row : Rows())
            state.push_back("row " + row);
        state.push_back("focus " + FocusedText());
        return state;
    }

    // Gives the host path of a file on the fake drive, the form the dialog answers use:
    // "prog/x.qdb" here is C:\prog\x.qdb to the program.
    std::string Host(const std::string& relative) const { return (drive.path() / relative).string(); }

    void WriteDatabaseFile(const std::string& drivePath, const std::string& name)
    {
        // A manager of its own writes the file, so the window's manager does not gain the
        // database. It needs the fake drive in place, so the callers open the window first.
        TTWCatalogManager other;
        TTWCatalog* catalog = other.AddCatalog();
        catalog->Name = name;
        catalog->SaveToFile(drivePath);
    }
};

TEST_F(DatabaseCommandsTest, SelectionMessagesChangeNothing)
{
    TwoDatabases();
    struct Case
    {
        const char* command;
        const char* focus; // nullptr: no row
        std::string message;
    };
    // Removing or changing a folder while a database row is focused has its own text, different
    // from the one for no focused row at all.
    const std::string dbRowRemove = "删除错误，你选定的是数据库，而不是文件夹，请选一个文件夹再删除。" + Blanks(3);
    const std::string dbRowApply = "变化错误，你选定的是数据库，而不是文件夹，请选一个文件夹再变化。" + Blanks(3);
    const Case cases[] = {
        {"taRemDatabase", nullptr, "请选择一个数据库再删除。" + Blanks(11)},
        {"taApplyDatabase", nullptr, "请选择一个数据库再改变。" + Blanks(11)},
        {"taAddFolder", nullptr, "请选择一个数据库增加到。" + Blanks(11)},
        {"taRemFolder", nullptr, "请选择一个文件夹再删除。" + Blanks(9)},
        {"taApplyFolder", nullptr, "请选择一个文件夹再改变。" + Blanks(9)},
        {"taRemFolder", "Alpha", dbRowRemove},
        {"taApplyFolder", "Alpha", dbRowApply},
        {"taRemFolder", "Beta", dbRowRemove},
        {"taApplyFolder", "Beta", dbRowApply},
    };
    for (const Case& c : cases) {
        Window().Databases().RefreshDatabaseTree();
        // Set again for each case, since the rebuild above moves the focus. A null row stands for
        // nothing selected.
        Tree().SetFocusedSilently(c.focus ? Row(c.focus) : nullptr);
        const Lines before = State();
        ui.messages.clear();
        Trigger(c.command);
        // Has to stop the test when it fails, because the next lines read messages[0].
        ASSERT_EQ(ui.messages.size(), 1u) << c.command;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.command;
        EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Error);
        EXPECT_EQ(ui.messages[0].buttons, unsigned(qv::mbOK));
        EXPECT_EQ(State(), before) << c.command;
    }
    // The add-folder command without a focused row must give its message before it gets as far as
    // asking for a folder.
    EXPECT_TRUE(ui.folderRequests.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DatabaseCommandsTest, ApplyingAPathThatIsNoFolderStillAppliesTypeAndSubfolders)
{
    TwoDatabases();
    drive.write("file.jpg", "x");
    // The first path exists but is a file, the second does not exist. Both must be refused with
    // the same text.
    for (const char* path : {"C:\\file.jpg", "C:\\missing"}) {
        // Needed in each round, because applying rebuilds the tree and leaves the focus on Alpha.
        Tree().SetFocused(Row("C:\\b"));
        Page().cbRFFolderType->setCurrentIndex(2);
        Page().cbrfRecurse->setChecked(false);
        Page().deRFPath->setText(path);
        ui.messages.clear();
        Trigger("taApplyFolder");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "文件夹路径:\r\n" + Blanks(1) + path + "\r\n" + "不存在，不能使用路径。" + Blanks(13));
        TTWRootNode* b = Catalog(0)->Roots.GetItem(1);
        // Only the path is refused. The type and the subfolder switch from the same panel are
        // taken over.
        EXPECT_EQ(b->Path, "C:\\b");
        EXPECT_EQ(b->FolderType, 2);
        EXPECT_FALSE(b->IncludeSubfolders);
        EXPECT_EQ(FocusedText(), "Alpha"); // rebuilt
        // Puts the old values back, so the second path has to bring about the change again and
        // cannot pass on the result of the first.
        b->FolderType = 1;
        b->IncludeSubfolders = true;
    }
}

TEST_F(DatabaseCommandsTest, FileNamesWithCharactersWindowsRefusesGetTheInvalidNameMessage)
{
    TwoDatabases();
    const Lines before = State();
    // One name per character, such as base<.qdb. Each must end in exactly one message and leave
    // databases, rows and focus alone.
    for (const char ch : std::string("<>\"[]|")) {
        const std::string name = std::string("base") + ch + ".qdb";
        ui.messages.clear();
        ui.openAnswers.push_back(Host("prog/" + name));
        Trigger("taAddDatabase");
        ASSERT_EQ(ui.messages.size(), 1u) << ch;
        // The answer was a host path, but the message shows the C: path it maps to.
        EXPECT_EQ(ui.messages[0].text,
                  "Invalid filepath : \r\nC:\\prog\\" + name + "\r\n" + "不能创建数据库。" + Blanks(10));
        EXPECT_EQ(State(), before) << ch;
    }
}

TEST_F(DatabaseCommandsTest, ANewDatabaseIsNamedAfterItsFileAndWrittenOnlyAtClose)
{
    OpenOnDatabases();
    ui.openAnswers.push_back(Host("prog/Holiday 2019.qdb"));
    Trigger("taAddDatabase");
    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_EQ(ui.openRequests[0].title, "新建 / 打开数据库.");
    EXPECT_EQ(ui.openRequests[0].filter, "Quorvane Database (*.qdb)|*.qdb");
    EXPECT_EQ(ui.openRequests[0].defaultExt, "qdb");
    EXPECT_EQ(fs::path(ui.openRequests[0].initialDir), programDir);

    // The name is the file name without its extension, blank included.
    EXPECT_EQ(Rows(), (Lines{"Holiday 2019 0 / 0"}));
    EXPECT_EQ(FocusedText(), "Holiday 2019");
    EXPECT_EQ(Page().eDBName->text().toStdString(), "Holiday 2019");
    EXPECT_EQ(Page().lDBPath->text().toStdString(), "C:\\prog\\Holiday 2019.qdb");
    // A database without folders makes the add-folder button yellow, the second of the four
    // colours, to guide the user to the next step.
    EXPECT_EQ(Colours(), (Lines{"normal", "yellow", "normal", "normal"}));
    // Nothing is on disk until the window is destroyed. The same check after Destroy finds the
    // file.
    EXPECT_FALSE(fs::exists(programDir / "Holiday 2019.qdb"));
    Destroy();
    EXPECT_TRUE(fs::exists(programDir / "Holiday 2019.qdb"));
}

// A new name that differs from an existing database file only in case names a new file: the
// other database is neither opened nor written over.
TEST_F(DatabaseCommandsTest, ANewNameBesideItsCaseTwinMakesANewDatabase)
{
    OpenOnDatabases();
    WriteDatabaseFile("C:\\prog\\holiday.qdb", "Old one");
    // Kept to compare after the window has written its files. The test needs a host file system
    // that tells letter case apart, as the two files must exist side by side.
    const auto twinBytes = qvtest::ReadFileBytes(programDir / "holiday.qdb");
    ui.openAnswers.push_back(Host("prog/HOLIDAY.qdb"));
    Trigger("taAddDatabase");
    // Had the twin been opened, the row would carry its stored name "Old one".
    EXPECT_EQ(Rows(), (Lines{"HOLIDAY 0 / 0"}));
    ASSERT_EQ(Manager().Catalogs.Count(), 1);
    // The letter case is kept as given, so the later write goes to the new file.
    EXPECT_EQ(Catalog(0)->FileName, "C:\\prog\\HOLIDAY.qdb");
    Destroy();
    EXPECT_TRUE(fs::exists(programDir / "HOLIDAY.qdb"));
    EXPECT_EQ(qvtest::ReadFileBytes(programDir / "holiday.qdb"), twinBytes);
}

TEST_F(DatabaseCommandsTest, ADamagedFileLeavesManagerAndTreeAsTheyWere)
{
    TwoDatabases();
    Tree().SetFocused(Row("C:\\a"));
    WriteProgramFile("bad.qdb", "this is not a database");
    // Read after the file is written and just before the command, so it includes the focus on
    // C:\a, which a failed load must also give back.
    const Lines before = State();
    ui.openAnswers.push_back(Host("prog/bad.qdb"));
    Trigger("taAddDatabase");
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(State(), before);
    // Commands are disabled during a run, so a load that fails has to enable them again.
    EXPECT_TRUE(Window().findChild<QAction*>("taAddDatabase")->isEnabled());
}

TEST_F(DatabaseCommandsTest, OpeningOneFileTwiceGivesTwoDatabases)
{
    OpenOnDatabases();
    WriteDatabaseFile("C:\\prog\\shared.qdb", "Shared");
    for (int i = 0; i < 2; ++i) {
        ui.openAnswers.push_back(Host("prog/shared.qdb"));
        Trigger("taAddDatabase");
    }
    EXPECT_EQ(Rows(), (Lines{"Shared 0 / 0", "Shared 0 / 0"}));
    ASSERT_EQ(Manager().Catalogs.Count(), 2);
    // Each opening makes an object of its own, though both carry the same file name.
    EXPECT_NE(Catalog(0), Catalog(1));
    EXPECT_EQ(Catalog(1)->FileName, "C:\\prog\\shared.qdb");
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DatabaseCommandsTest, RemovingADatabaseAsksWithItsNameAlsoFromAFolderRow)
{
    TwoDatabases();
    // The focus is on a folder, yet the question has to name Alpha, the database the folder
    // belongs to.
    Tree().SetFocused(Row("C:\\b"));
    const Lines before = State();
    ui.messageAnswers = {qv::mrNo};
    Trigger("taRemDatabase");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "删除数据库:\r\n" + Blanks(5) + "Alpha");
    EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Confirmation);
    EXPECT_EQ(ui.messages[0].buttons, unsigned(qv::mbYes | qv::mbNo));
    // With No as the answer, even the focus stays on the folder row.
    EXPECT_EQ(State(), before);

    ui.messageAnswers = {qv::mrYes};
    Trigger("taRemDatabase");
    EXPECT_EQ(Rows(), (Lines{"Beta 0 / 0"}));
    // The focus passes to the remaining database, which is why the second removal below needs no
    // new SetFocused.
    EXPECT_EQ(FocusedText(), "Beta");

    ui.messageAnswers = {qv::mrYes};
    Trigger("taRemDatabase");
    EXPECT_EQ(Tree().TopLevelCount(), 0);
    EXPECT_EQ(Manager().Catalogs.Count(), 0);
    // With no database left, adding one is the next step and its button turns yellow.
    EXPECT_EQ(Colour(Page().tbbAddDatabase), "yellow");
}

TEST_F(DatabaseCommandsTest, ApplyingANameTakesItAsTypedButNotEmpty)
{
    TwoDatabases();
    Tree().SetFocused(Row("C:\\a")); // a folder row stands for its database
    Page().eDBName->clear();
    Trigger("taApplyDatabase");
    // An empty name is not applied. The button stays yellow because the edit still differs from
    // the stored name.
    EXPECT_EQ(Catalog(0)->Name, "Alpha");
    EXPECT_EQ(Colour(Page().tbbSaveDatabase), "yellow");
    EXPECT_EQ(FocusedText(), "C:\\a"); // no rebuild

    Page().eDBName->setText("   ");
    Trigger("taApplyDatabase");
    // Three blanks are a valid name and are not trimmed. The file name does not follow the change.
    EXPECT_EQ(Catalog(0)->Name, "   ");
    EXPECT_EQ(Catalog(0)->FileName, "C:\\prog\\Alpha.qdb");
    // Four blanks stand before the count: three from the name and one that Rows() puts between the
    // name and the count.
    EXPECT_EQ(Rows().front(), "    0 / 0");
    EXPECT_EQ(Page().eDBName->text().toStdString(), "   ");
    EXPECT_EQ(Colour(Page().tbbSaveDatabase), "normal");
}

TEST_F(DatabaseCommandsTest, AddingAFolderFromAFolderRowAddsToItsDatabaseStartingAtItsLastFolder)
{
    TwoDatabases();
    drive.mkdir("new");
    drive.write("new/one.jpg", "x");
    Catalog(0)->Roots.GetItem(1)->Path = "C:\\b\\"; // a stored trailing backslash goes for the browser
    Window().Databases().RefreshDatabaseTree();
    Tree().SetFocused(Row("C:\\a"));
    ui.folderAnswers.push_back(Host("new"));
    Trigger("taAddFolder");

    ASSERT_EQ(ui.folderRequests.size(), 1u);
    EXPECT_EQ(ui.folderRequests[0], "添加文件夹到数据库。" + Blanks(3));
    // The browser starts at C:\b, the last folder of the database, and not at the focused C:\a.
    // The trailing backslash of the stored path is gone.
    EXPECT_EQ(fs::path(ui.folderStarts[0]), drive.path() / "b");
    ASSERT_EQ(Catalog(0)->Roots.Count(), 3);
    TTWRootNode* added = Catalog(0)->Roots.GetItem(2);
    EXPECT_EQ(added->Path, "C:\\new");
    EXPECT_EQ(added->FolderType, 1);
    EXPECT_TRUE(added->IncludeSubfolders);
    EXPECT_EQ(added->Drive, "C:");
    EXPECT_EQ(added->DriveType, qv::DRIVE_FIXED);
    EXPECT_EQ(added->Counts.Files, 1);
    // The stored path keeps its backslash, as only the start of the browser was trimmed. The one
    // file in C:\new also shows in Alpha's total.
    EXPECT_EQ(Rows(), (Lines{"Alpha 0 / 1", "  C:\\a 0 / 0", "  C:\\b\\ 0 / 0", "  C:\\new 0 / 1", "Beta 0 / 0"}));
    EXPECT_EQ(FocusedText(), "Alpha");

    // A database without folders starts the browser nowhere; a root stays a root.
    Tree().SetFocused(Row("Beta"));
    // No answer is queued for this request, which counts as a cancel, so Beta gets no folder.
    Trigger("taAddFolder"); // cancelled
    EXPECT_EQ(ui.folderStarts[1], "");
    EXPECT_EQ(Catalog(1)->Roots.Count(), 0);
    // The backslash must stay here, as "C:" alone names the current folder of the drive and not
    // its root.
    Catalog(1)->AddRoot()->Path = "C:\\";
    Window().Databases().RefreshDatabaseTree();
    Tree().SetFocused(Row("Beta"));
    Trigger("taAddFolder");
    EXPECT_EQ(fs::path(ui.folderStarts[2]), fs::path(drive.str()));
}

// A user who types the folder as the system shows it gets the folder, under its drive path.
TEST_F(DatabaseCommandsTest, AHostPathTypedInIsTakenAsItsDrivePath)
{
    TwoDatabases();
    drive.write("photos/one.jpg", "1");
    Tree().SetFocused(Row("C:\\b"));
    Page().deRFPath->setText(QString::fromStdString(drive.str() + "/photos"));
    Trigger("taApplyFolder");
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().front();
    TTWRootNode* b = Catalog(0)->Roots.GetItem(1);
    // The host folder of the drive stands for C:\, so its subfolder photos becomes C:\photos. The
    // count of 1 shows it was scanned as well.
    EXPECT_EQ(b->Path, "C:\\photos");
    EXPECT_EQ(b->Counts.Files, 1);

    // One that maps to no folder is refused, under the drive path it maps to.
    Tree().SetFocused(Row("C:\\photos"));
    Page().deRFPath->setText(QString::fromStdString(drive.str() + "/missing"));
    ui.messages.clear();
    Trigger("taApplyFolder");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("C:\\missing"), std::string::npos) << ui.messages[0].text;
}

TEST_F(DatabaseCommandsTest, ThePathInOtherLetterCaseEmptiesAndRescansTheFolder)
{
    OpenOnDatabases();
    drive.write("pics/one.jpg", "1");
    drive.write("pics/two.jpg", "2");
    TTWCatalog* catalog = AddDatabase("Pics");
    TTWRootNode* root = catalog->AddRoot();
    // The path has to be set before Refresh can scan it, and UpdateCounts comes after the scan so
    // that the database total includes the two files.
    root->SetPath("C:\\pics");
    root->IncludeSubfolders = true;
    root->Refresh(true);
    catalog->UpdateCounts();
    ASSERT_NE(root->RootFolder->FirstFile, nullptr);
    root->RootFolder->FirstFile->Marked = true; // a mark only the old entries carry
    Window().Databases().RefreshDatabaseTree();

    Tree().SetFocused(Row("C:\\pics"));
    Page().deRFPath->setText("C:\\PICS");
    Trigger("taApplyFolder");
    EXPECT_TRUE(ui.messages.empty());
    // The root object is the same as before. Only its path and its entries were replaced, so the
    // pointer taken above can still be used.
    EXPECT_EQ(root->Path, "C:\\PICS");
    int files = 0;
    // No file may carry the mark set above, which shows the entries were read anew and not kept.
    // The loop also counts them, so an emptied list cannot pass.
    for (TTWFileNode* f = root->RootFolder->FirstFile; f; f = f->Next, ++files)
        EXPECT_FALSE(f->Marked) << f->Name;
    EXPECT_EQ(files, 2);
    EXPECT_EQ(Rows(), (Lines{"Pics 0 / 2", "  C:\\PICS 0 / 2"}));
}

TEST_F(DatabaseCommandsTest, RemovingFoldersAndDatabasesAndNewPathsDiscardTheDuplicateGroups)
{
    struct Case
    {
        const char* command;
        const char* focus;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"taRemFolder", "C:\\a", [] {}},
        {"taRemDatabase", "Beta", [] {}},
        {"taApplyFolder", "C:\\b", [this] { Page().deRFPath->setText("C:\\a"); }},
    };
    TwoDatabases();
    for (const Case& c : cases) {
        // Puts in one group for each case, so there is something to discard. The checks look only
        // at whether the list is empty, so a group without a node will do.
        Manager().DupeGroups.push_back(std::make_unique<TTWDupeParent>(nullptr));
        Tree().SetFocused(Row(c.focus));
        c.prepare();
        // The removals ask first, and without a Yes they would leave the groups in place.
        ui.messageAnswers = {qv::mrYes};
        Trigger(c.command);
        EXPECT_TRUE(Manager().DupeGroups.empty()) << c.command;
    }
    // The cases run one after the other on the same databases: C:\a is removed, then Beta, then
    // C:\b is pointed at C:\a. One folder in Alpha is left.
    EXPECT_EQ(Rows(), (Lines{"Alpha 0 / 0", "  C:\\a 0 / 0"}));
}

TEST_F(DatabaseCommandsTest, CommandsAreDisabledWhileARunLetsWindowMessagesThrough)
{
    TwoDatabases();
    drive.write("new/one.jpg", "x");
    const char* const commands[] = {"taAddDatabase", "taRemDatabase", "taApplyDatabase",
                                    "taAddFolder",   "taRemFolder",   "taApplyFolder"};
    std::vector<bool> enabledDuringRun;
    // Runs at the first window messages the add-folder refresh lets through.
    QTimer::singleShot(0, &Window(), [&] {
        for (const char* name : commands)
            enabledDuringRun.push_back(Action(name)->isEnabled());
        // Reached anyway (not through its disabled command), removal is refused cleanly.
        Tree().SetFocusedSilently(Row("Beta"));
        // The removal is called directly to get round the disabled action. The guard keeps the
        // refusal from leaving the timer callback, and it shows up as the single entry in
        // ui.errors.
        qv::SlotGuard([&] { Window().Databases().taRemDatabaseExecute(); });
    });
    Tree().SetFocused(Row("Alpha"));
    ui.folderAnswers.push_back(Host("new"));
    Trigger("taAddFolder");

    // The six entries also prove that the timer ran during the command. Had it not, the list would
    // be empty.
    EXPECT_EQ(enabledDuringRun, std::vector<bool>(6, false));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(ui.messages.empty()); // not even asked
    // The refused removal left Beta in place, and the folder being added meanwhile still arrives
    // as Alpha's third.
    EXPECT_EQ(Manager().Catalogs.Count(), 2);
    for (const char* name : commands)
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    EXPECT_EQ(Catalog(0)->Roots.Count(), 3);
}

TEST_F(DatabaseCommandsTest, ATreeRebuiltWhileADatabaseLoadsShowsItWhenLoaded)
{
    TwoDatabases();
    WriteDatabaseFile("C:\\prog\\shared.qdb", "Shared");
    // Runs at the first window messages the load lets through, and frees the row it made.
    QTimer::singleShot(0, &Window(), [&] { Window().Databases().RefreshDatabaseTree(); });
    // Called directly and not through the dialog, so the zero timer fires inside this call, when
    // the load first lets messages through.
    Window().Databases().OpenDatabase("C:\\prog\\shared.qdb", false);
    // Shared must appear exactly once, after the others, though the row made for it at the start
    // was freed by the rebuild.
    EXPECT_EQ(Rows(), (Lines{"Alpha 0 / 0", "  C:\\a 0 / 0", "  C:\\b 0 / 0", "Beta 0 / 0", "Shared 0 / 0"}));
    ASSERT_EQ(Manager().Catalogs.Count(), 3);
    EXPECT_EQ(Catalog(2)->Name, "Shared");
}

TEST_F(DatabaseCommandsTest, EndToEndAsAUser)
{
    OpenOnDatabases();
    const fs::path pictures = fs::path(QV_TEST_DATA_DIR) / "pictures";
    drive.mkdir("photos/trip");
    fs::copy_file(pictures / "baseline420.jpg", drive.path() / "photos/one.jpg");
    fs::copy_file(pictures / "core24.bmp", drive.path() / "photos/trip/two.bmp");
    drive.mkdir("other");
    fs::copy_file(pictures / "interlaced.gif", drive.path() / "other/three.gif");

    // New database.
    ui.openAnswers.push_back(Host("prog/photos"));
    Trigger("taAddDatabase");
    EXPECT_EQ(Rows(), (Lines{"photos 0 / 0"}));
    // Held through the renaming and the folder changes below, which work on this same object. It
    // must not be used after the database is removed near the end.
    TTWCatalog* catalog = Catalog(0);

    // Add the folder of pictures.
    ui.folderAnswers.push_back(Host("photos"));
    Trigger("taAddFolder");
    // The count of 2 is one.jpg plus trip/two.bmp, so a newly added folder includes its
    // subfolders.
    EXPECT_EQ(Rows(), (Lines{"photos 0 / 2", "  C:\\photos 0 / 2"}));
    EXPECT_EQ(catalog->Counts.Files, 2);
    EXPECT_EQ(Page().eDBName->text().toStdString(), "photos");
    // With a database and a folder in place and no unsaved edit, no button is left to point at.
    EXPECT_EQ(Colours(), (Lines{"normal", "normal", "normal", "normal"}));

    // Rename.
    QTest::keyClicks(Page().eDBName, " 2019");
    // Typing alone marks the name as changed. It reaches the database only with the click on the
    // save button.
    EXPECT_EQ(Colour(Page().tbbSaveDatabase), "yellow");
    Page().tbbSaveDatabase->click();
    EXPECT_EQ(catalog->Name, "photos 2019");
    EXPECT_EQ(Rows(), (Lines{"photos 2019 0 / 2", "  C:\\photos 0 / 2"}));

    // Re-point the folder, without subfolders.
    Tree().SetFocused(Row("C:\\photos"));
    EXPECT_EQ(Page().deRFPath->text().toStdString(), "C:\\photos");
    EXPECT_EQ(Page().lRFDriveType->text().toStdString(), "*FIXED*");
    Page().deRFPath->selectAll();
    QTest::keyClicks(Page().deRFPath, "C:\\other");
    // The box was on, as it is for a new folder, so one click turns it off.
    Page().cbrfRecurse->click();
    EXPECT_EQ(Colour(Page().tbbSaveFolder), "yellow");
    Page().tbbSaveFolder->click();
    TTWRootNode* root = catalog->Roots.GetItem(0);
    EXPECT_EQ(root->Path, "C:\\other");
    EXPECT_FALSE(root->IncludeSubfolders);
    // The only file directly in C:\other is three.gif, so both totals drop from 2 to 1.
    EXPECT_EQ(Rows(), (Lines{"photos 2019 0 / 1", "  C:\\other 0 / 1"}));
    EXPECT_EQ(FocusedText(), "photos 2019");
    // The rebuild put the focus on the database row, and without a focused folder the path cannot
    // be edited.
    EXPECT_FALSE(Page().deRFPath->isEnabled());

    // Remove the folder, then the database.
    Tree().SetFocused(Row("C:\\other"));
    // The answer must be there before the trigger, or the removal would not be confirmed.
    ui.messageAnswers = {qv::mrYes};
    Trigger("taRemFolder");
    EXPECT_EQ(ui.MessageTexts().back(), "删除文件夹:\r\n" + Blanks(3) + "C:\\other");
    EXPECT_EQ(Rows(), (Lines{"photos 2019 0 / 0"}));
    EXPECT_EQ(catalog->Roots.Count(), 0);
    // The database is without folders again, so the guide colour returns to the add-folder button.
    EXPECT_EQ(Colour(Page().tbbAddFolder), "yellow");
    ui.messageAnswers = {qv::mrYes};
    Trigger("taRemDatabase");
    EXPECT_EQ(Tree().TopLevelCount(), 0);
    EXPECT_EQ(Manager().Catalogs.Count(), 0);
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_TRUE(fs::exists(drive.path() / "photos/one.jpg")); // files on disk untouched
}

} // namespace
