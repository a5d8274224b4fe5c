/*
 * Takes the main window from its start notice to its close and checks what is shown, what is
 * written and which commands work in between. Tests lay out files in the program folder or a home
 * folder, open the window, close it, and then compare the files and the recorded boxes: message
 * boxes are collected in ui.messages, load and write failures in ui.errors. Tests that go through
 * RunProgram use a timer to close the window, since that call returns only when the program ends.
 * To act in the middle of an analysis, a tick function put into the window calls a hook shared
 * through a global.
 */
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "platform/IniFile.h"
#include "support/gWorldGlobal.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/logs/LogPage.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/settings/TFormStorage.h"
#include "ui/util/WindowFixture.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FullDisk.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using qvtest::WindowFixture;
namespace fs = std::filesystem;

// The trailing spaces belong to the message and are compared with it.
const char kCloseRefusal[] = "在关闭之前，请等待，完成这个操作。                         ";

// Called at each analysed file, through the window's tick counter.
std::function<void()> g_atFile;
// Carries on from test to test; what counts is the step of 1000 between two calls, not the value.
std::uint32_t g_tick = 0;
std::uint32_t TickAtFile() noexcept
{
    // An empty hook has to be skipped: calling one throws, and an exception leaving this noexcept
    // function would end the process. The same holds for anything a hook throws.
    if (g_atFile)
        g_atFile();
    // The hook has finished before the new tick is returned, so whatever it did to the window is
    // in effect when the run goes on.
    return g_tick += 1000;
}

// Shared set-up for tests that need databases on disk or an analysis to interrupt.
class LifeCycleTest : public WindowFixture
{
  protected:
    // Hooks refer to locals of a test. One left over after a test that stopped early would be
    // called in a later test, when those locals are gone.
    ~LifeCycleTest() override { g_atFile = nullptr; }

    // Lists databases in the catalog list as the program would have left it: each database
    // catalogs C:\<name> with its subfolders; `broken` also lists a database file that cannot load.
    void ListDatabases(const std::vector<std::string>& names, bool broken = false)
    {
        // A manager of its own writes the list and is gone before any window opens, so the window
        // depends on the files alone.
        TTWCatalogManager m;
        for (const std::string& name : names) {
            drive.mkdir(name);
            TTWCatalog* db = m.AddCatalog();
            db->Name = name;
            db->FileName = ProgramFolder() + name + ".qdb";
            TTWRootNode* root = db->AddRoot();
            root->FolderType = ftCollection;
            root->IncludeSubfolders = true;
            // The name doubles as folder and file name: "pics" gives C:\pics and pics.qdb in the
            // program folder.
            root->SetPath("C:\\" + name);
        }
        if (broken) {
            WriteProgramFile("broken.qdb", "not a database");
            TTWCatalog* db = m.AddCatalog();
            db->Name = "broken";
            db->FileName = ProgramFolder() + "broken.qdb";
        }
        m.SaveToFile(ProgramFolder() + "default.twc");
        // Written again after the save, so that the unreadable content is what the window finds,
        // whatever the save put there.
        if (broken)
            WriteProgramFile("broken.qdb", "not a database");
        // Leaves the ignore list to the window, so a test that finds the file knows the window
        // wrote it. Removing a file that is not there is no error.
        fs::remove(ProgramFile("quorvane.qvs"));
    }

    // One database over C:\pics with the given number of files, scanned, the window open, its
    // tick counter calling g_atFile at every analysed file. Then runs an analysis of all databases
    // or the forced analysis of that one database.
    void AnalyzeWithWindowOpen(int fileCount, bool oneDatabase)
    {
        ListDatabases({"pics"});
        // Named f0.txt, f1.txt and so on, each with content of its own.
        for (int i = 0; i < fileCount; ++i)
            drive.write("pics/f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
        TfMain& w = Open();
        // The counter belongs to the window, so it can be replaced only once the window is open,
        // and must be before the analysis starts.
        w.Progress().TickCount = TickAtFile;
        TTWCatalogManager& m = w.Manager();
        // The files have to be known to the catalog before there is anything to analyse.
        m.RefreshAll();
        QApplication::processEvents();
        // The two ways to start a run go through different engine calls, and callers check that
        // both behave alike.
        if (oneDatabase)
            m.Catalogs.Get(0)->Analyze(true, true, true);
        else
            m.AnalyzeAll(true, true);
        // The analysis has returned by now; with the hook gone, later ticks cannot reach the
        // caller's locals.
        g_atFile = nullptr;
    }

    // The keys come in the order they have in the file, which lets a test compare the order too.
    std::vector<std::string> Keys(const std::string& file, const std::string& section) const
    {
        return qv::IniFile(ProgramFolder() + file).ReadSection(section);
    }
};

TEST_F(LifeCycleTest, CancelOnTheStartupNoticeMakesNoWindowAndWritesNothing)
{
    // Queued before the start, since the notice asks for its answer inside RunProgram.
    ui.messageAnswers = {qv::mrCancel};
    EXPECT_EQ(qv::RunProgram(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, qv::StartupNoticeText());
    EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Confirmation);
    EXPECT_EQ(ui.messages[0].buttons, unsigned(qv::mbOK | qv::mbCancel));
    // Hidden windows are in this list too, so a main window that was made but not shown would be
    // found.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfMain*>(w), nullptr);
    // Neither settings nor a catalog list may appear after a cancel.
    EXPECT_TRUE(fs::is_empty(programDir));
}

TEST_F(LifeCycleTest, StartingMakesTheHomeFolderAndCancelLeavesItEmpty)
{
    // The file for drive letters is a global setting that StartUnits moves into the home folder,
    // so it is saved here and put back at the end for the tests that follow.
    const std::string lettersFile = qv::DriveLettersFile();
    qv::StartUnits();
    EXPECT_EQ(gWorldGlobal::HomeDir, "C:\\home\\");
    EXPECT_EQ(gWorldGlobal::IniPath, "C:\\home\\" + gWorldGlobal::AppName + ".ini");
    EXPECT_EQ(fs::path(qv::DriveLettersFile()), drive.path() / "home" / "drives.lst");
    // Asserted because asking below whether a missing folder is empty would throw.
    ASSERT_TRUE(fs::is_directory(drive.path() / "home"));

    ui.messageAnswers = {qv::mrCancel};
    EXPECT_EQ(qv::RunProgram(), 0);
    // Making the folder is part of the start-up, but filling it has to wait until the notice is
    // accepted.
    EXPECT_TRUE(fs::is_empty(drive.path() / "home"));
    EXPECT_TRUE(fs::is_empty(programDir));
    qv::SetDriveLettersFile(lettersFile);
}

// After the notice's OK, a home folder that cannot be made is reported once, naming it and the
// system's reason, and the window opens all the same; a usable one shows only the notice.
TEST_F(LifeCycleTest, AnUnusableHomeFolderIsReportedOnceAfterTheNoticeAndTheWindowOpens)
{
    drive.write("file", "x");
    // A path that leads through a regular file cannot be made into a folder; the system answers
    // with ENOTDIR, which the expected message repeats.
    const std::string unusable = (drive.path() / "file/quorvane").string() + "/";
    for (const std::string& home : {unusable, (drive.path() / "home").string() + "/"}) {
        SCOPED_TRACE(home);
        // Set for one pass of the loop, so the second home starts from the original environment.
        const qvtest::ScopedEnv env("QUORVANE_HOME", home);
        ui.messages.clear();
        bool opened = false;
        // RunProgram runs its own event loop and does not return while the window is open. The
        // timer fires inside that loop, looks for a visible main window and closes it, which lets
        // the call end.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<TfMain*>(w); main && main->isVisible()) {
                    // Shows that the window really came up, as a run without one would also return
                    // 0.
                    opened = true;
                    main->close();
                }
        });
        closer.start(10);
        EXPECT_EQ(qv::RunProgram(), 0);
        closer.stop();
        EXPECT_TRUE(opened);
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, qv::StartupNoticeText());
        if (home == unusable) {
            // Asserted before the second message is looked at; exactly two means that the report
            // was not repeated.
            ASSERT_EQ(ui.messages.size(), 2u);
            EXPECT_EQ(ui.messages[1].text, qv::UnusableHomeText(home, std::strerror(ENOTDIR)));
            EXPECT_EQ(ui.messages[1].type, qv::MsgDlgType::Error);
            EXPECT_EQ(ui.messages[1].buttons, unsigned(qv::mbOK));
            EXPECT_NE(ui.messages[1].text.find(home), std::string::npos);
        } else {
            EXPECT_EQ(ui.messages.size(), 1u);
        }
    }
}

// A full disk takes the empty files a check may make, but not the program's: it is reported
// at start as any other reason is, once.
TEST_F(LifeCycleTest, AFullDiskAsTheHomeFolderIsReportedOnceAtStart)
{
    qvtest::FullDisk disk(drive.path() / "full");
    // The test depends on a real mount, so it is skipped where that is not possible.
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a RAM file system (needs root)";
    const std::string home = (drive.path() / "full").string() + "/";
    const qvtest::ScopedEnv env("QUORVANE_HOME", home);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<TfMain*>(w); main && main->isVisible())
                main->close();
    });
    // Closes the window from inside RunProgram; without it the call below would not return.
    closer.start(10);
    EXPECT_EQ(qv::RunProgram(), 0);
    closer.stop();
    // The notice and one report. The close that follows must not add a second report about the
    // same folder.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, qv::StartupNoticeText());
    EXPECT_EQ(ui.messages[1].text, qv::UnusableHomeText(home, std::strerror(ENOSPC)));
}

// Drive letters that a full disk kept from their file are named at the close with the files the
// close cannot write.
TEST_F(LifeCycleTest, DriveLettersLeftUnwrittenAreNamedAtTheClose)
{
    qvtest::FullDisk disk(drive.path() / "full");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a RAM file system (needs root)";
    // Two mount entries, the root and a volume under /media/u/A, with the letters file placed on
    // the full disk. The write fails and the letters stay pending.
    qv::DriveTableFromMountInfo("28 1 0:30 / / rw - ext4 /dev/nvme9n9p9 rw\n"
                                "31 28 0:33 / /media/u/A rw - vfat /dev/sdz1 rw\n",
                                (drive.path() / "full/drives.lst").string());
    Open();
    // The unwritten letters do not hold up the close; they are reported once it goes ahead.
    EXPECT_TRUE(Close());
    Destroy();
    EXPECT_EQ(ui.errors, std::vector<std::string>{"C:\\full\\drives.lst\r\n写入数据流错误."});
    // The pending letters outlived the window, so with room made they are written here. An empty
    // result means that nothing is left unwritten, and later tests start without them.
    disk.MakeRoom();
    EXPECT_FALSE(qv::WriteUnwrittenLettersFile().has_value());
}

TEST_F(LifeCycleTest, FilesAndDialogsLiveInTheHomeFolderNotBesideTheProgram)
{
    const fs::path home = drive.mkdir("home");
    // Called before the window opens, because the dialogs and file paths below are taken from the
    // home folder set here.
    gWorldGlobal::Initialize("C:\\prog\\quorvane", "C:\\home");
    TfMain& w = Open();
    // Compares the folders themselves rather than their spelling, so a host path and a
    // drive-letter path to one place agree.
    EXPECT_TRUE(fs::equivalent(w.Databases().OpenDialog().initialDir, home));
    EXPECT_TRUE(fs::equivalent(w.findChild<LogPage*>()->SaveDialog().initialDir, home));
    EXPECT_TRUE(Close());
    Destroy();
    EXPECT_EQ(qv::IniFile("C:\\home\\default.twc").ReadString("CurrentDatabases", "dbcount", ""), "0");
    EXPECT_TRUE(fs::exists(home / "quorvane.qvs"));
    EXPECT_FALSE(qv::IniFile("C:\\home\\quorvane.ini").ReadSection("TfMain").empty());
    // With a separate home folder, the folder of the program must stay untouched even after a full
    // open and close.
    EXPECT_TRUE(fs::is_empty(programDir));
}

TEST_F(LifeCycleTest, StartupNoticeNamesTheSupportAddress)
{
    const std::string text = qv::StartupNoticeText();
    // A search that may match at position 0 alone, so this tests the beginning of the text.
    EXPECT_EQ(text.rfind("这是一个贝它版本!\r\n请用户提出任何问题或建议到 ", 0), 0u);
    EXPECT_NE(text.find("@"), std::string::npos);
    // The closing sentence is followed by 81 spaces that are part of the notice.
    const std::string end = "\r\n因这是一个贝它版本,万一出现有什么问题或损失,作者不负任何责任。" + std::string(81, ' ');
    // Keeps the subtraction below from wrapping around, as sizes are unsigned.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(LifeCycleTest, QtsOwnButtonsAndDialogsSpeakChinese)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + "/qtbase_zh_CN.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    // No window is opened here: the translations must already be installed for the application as
    // a whole.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

TEST_F(LifeCycleTest, FirstStartWritesAnEmptyCatalogListTheIgnoreListAndAllSettings)
{
    TfMain& w = Open();
    // Read while the window exists, because the size is needed after it has been destroyed.
    const TFormStorage::ScreenMetrics screen = w.FormStorage().Screen();
    // For a screen of 800 by 600 this gives "(800x600)", and so a key "MinMaxPos(800x600)" beside
    // the plain "MinMaxPos".
    const std::string size = "(" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ")";
    EXPECT_TRUE(Close());
    Destroy();
    EXPECT_EQ(qv::IniFile(ProgramFolder() + "default.twc").ReadString("CurrentDatabases", "dbcount", ""), "0");
    EXPECT_TRUE(fs::exists(ProgramFile("quorvane.qvs")));
    // Names and order both count, so a new stored setting has to be entered here at its place in
    // the file.
    const std::vector<std::string> expected = {"FormVersion",
                                               "Flags",
                                               "ShowCmd",
                                               "PixelsPerInch",
                                               "MinMaxPos" + size,
                                               "MinMaxPos",
                                               "NormPos" + size,
                                               "NormPos",
                                               "Visible",
                                               "rgListCreationOptions_ItemIndex",
                                               "rgScanFor_ItemIndex",
                                               "cbBaseIsParent_Checked",
                                               "seFuzzFactor_Value",
                                               "cbCheckRatio_Checked",
                                               "seImageRatio_Value",
                                               "cbCheckSet_Checked",
                                               "cbMarkIfCRC_Checked",
                                               "cbDeleteToRecycle_Checked",
                                               "pDupeList_Height",
                                               "pDatabases_Width",
                                               "taTWViewFullSize_Checked",
                                               "taTWViewSideBySide_Checked",
                                               "taAssistant_Checked",
                                               "taShowHints_Checked"};
    EXPECT_EQ(Keys("quorvane.ini", "TfMain"), expected);
    const qv::IniFile ini(ProgramFolder() + "quorvane.ini");
    EXPECT_EQ(ini.ReadString("TfMain", "Visible", ""), "0");
    EXPECT_EQ(ini.ReadString("TfMain", "MinMaxPos", ""), "-1,-1,-1,-1");
    // Values are compared as text, so their format matters as well: the ratio is written with a
    // point.
    EXPECT_EQ(ini.ReadString("TfMain", "seFuzzFactor_Value", ""), "20");
    EXPECT_EQ(ini.ReadString("TfMain", "seImageRatio_Value", ""), "0.05");
}

TEST_F(LifeCycleTest, WithADatabaseItOpensOnTheDuplicatePage)
{
    ListDatabases({"pics"});
    TfMain& w = Open();
    // Pages are told apart by object name. The menu of the current page is visible and that of the
    // other page hidden.
    EXPECT_EQ(w.findChild<QStackedWidget*>("NotebookMain")->currentWidget()->objectName(), "Twinsift");
    EXPECT_TRUE(Action("taCompare")->isChecked());
    EXPECT_TRUE(w.findChild<QMenu*>("Twinsift1")->menuAction()->isVisible());
    EXPECT_FALSE(w.findChild<QMenu*>("Databases1")->menuAction()->isVisible());
    EXPECT_TRUE(ui.errors.empty());
    Close();
    Destroy();
    // The catalog list and every database file are written at the end.
    EXPECT_TRUE(fs::exists(ProgramFile("pics.qdb")));
}

TEST_F(LifeCycleTest, ADatabaseThatFailsToLoadIsReportedAndStartUpGoesOn)
{
    // Lists a sound database first and the unreadable one after it.
    ListDatabases({"pics"}, true);
    TfMain& w = Open();
    ASSERT_EQ(ui.errors.size(), 1u);
    // The file named on the line before the loader's message.
    EXPECT_EQ(ui.errors[0].rfind(ProgramFolder() + "broken.qdb\r\n", 0), 0u) << ui.errors[0];
    // "broken.qdb" has 10 characters and the line break 2, together 12. A longer text therefore
    // carries a message after the file name.
    EXPECT_GT(ui.errors[0].size(), ProgramFolder().size() + 12);
    // The database that failed is dropped from the manager, and the sound one stays.
    EXPECT_EQ(w.Manager().Catalogs.Count(), 1);
    EXPECT_EQ(w.findChild<QStackedWidget*>("NotebookMain")->currentWidget()->objectName(), "Twinsift");
    EXPECT_TRUE(Close());
}

// The databases that load show their counts although one listed between them fails.
TEST_F(LifeCycleTest, ADamagedDatabaseBetweenTwoHealthyOnesLeavesTheirCountsInTheTree)
{
    TTWCatalogManager m;
    // The order matters: the failing database sits between the others, so the third loads after
    // the failure.
    for (const std::string& name : std::vector<std::string>{"one", "broken", "three"}) {
        TTWCatalog* db = m.AddCatalog();
        db->Name = name;
        db->FileName = ProgramFolder() + name + ".qdb";
        if (name == "broken")
            continue;
        drive.mkdir(name);
        TTWRootNode* root = db->AddRoot();
        root->SetPath("C:\\" + name);
        // Of two files one has a CRC and so counts as analysed, which gives the expected "1 / 2".
        // The files exist in the catalog alone, not on the disk.
        root->RootFolder->AddFile("a.jpg")->CRC = 7;
        root->RootFolder->AddFile("b.jpg");
    }
    m.SaveToFile(ProgramFolder() + "default.twc");
    // Written after the save, so that the unreadable content is what the window loads.
    WriteProgramFile("broken.qdb", "not a database");

    TfMain& w = Open();
    ASSERT_EQ(ui.errors.size(), 1u);
    TreeListAdapter& tree = *w.Databases().Widgets().tlDatabases;
    // The failed database has no row, so rows 0 and 1 are "one" and "three".
    ASSERT_EQ(tree.TopLevelCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* row = tree.TopLevel(i);
        EXPECT_EQ(row->text(1).toStdString(), "1 / 2") << row->text(0).toStdString();
        ASSERT_EQ(row->childCount(), 1);
        // The database has this one folder, so both rows show the same counts.
        EXPECT_EQ(row->child(0)->text(1).toStdString(), "1 / 2") << row->text(0).toStdString();
    }
    EXPECT_TRUE(Close());
}

// Each file the close cannot write is named in one box: a database whose file is read-only (the
// session's changes to it are lost), the ignore list.
TEST_F(LifeCycleTest, FilesThatCannotBeWrittenAtTheCloseAreNamedOnce)
{
    ListDatabases({"pics", "more"});
    Open();
    // Made here so that there is a file whose permissions can be changed; pics.qdb is already
    // there from the list.
    WriteProgramFile("quorvane.qvs", "");
    for (const char* name : {"pics.qdb", "quorvane.qvs"})
        fs::permissions(ProgramFile(name), fs::perms::owner_read);
    // A file that cannot be written does not prevent the close.
    EXPECT_TRUE(Close());
    Destroy();
    // One entry for each file, the database before the ignore list, and none for more.qdb, which
    // could be written.
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"无法创建文件 " + ProgramFolder() + "pics.qdb.",
                                                   "无法创建文件 " + ProgramFolder() + "quorvane.qvs."}));
    EXPECT_TRUE(fs::exists(ProgramFile("more.qdb")));
}

TEST_F(LifeCycleTest, ExitClosesThroughTheSameCheckAsTheCloseBox)
{
    TfMain& w = Open();
    // Sets the state directly instead of running a search, since the state is what the check at
    // the close looks at.
    w.Manager().State = stSearching; // as during a search
    Trigger("taExit");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kCloseRefusal});
    EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Information);
    // The refused exit also asks the run to stop, so that a later one can succeed.
    EXPECT_TRUE(w.Manager().Cancelled);
    w.Manager().State = stIdle;
    Trigger("taExit");
    EXPECT_FALSE(w.isVisible());
}

// A close during an analysis (of all databases, or a forced one of one database) is refused,
// cancels the analysis and a later close succeeds.
TEST_F(LifeCycleTest, ClosingDuringAnyAnalysisIsRefusedAndCancelsIt)
{
    for (const bool oneDatabase : {false, true}) {
        SCOPED_TRACE(oneDatabase ? "forced analysis of one database" : "analysis of all databases");
        int files = 0;
        // Starts as true, so the test fails if the hook never runs and no close is tried.
        bool closedDuringRun = true;
        g_atFile = [&] {
            // Closes at the second file, when the run is surely under way and, with 20 files, far
            // from its end.
            if (++files == 2)
                closedDuringRun = Close();
        };
        AnalyzeWithWindowOpen(20, oneDatabase);
        TfMain& w = Window();
        EXPECT_FALSE(closedDuringRun);
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kCloseRefusal});
        // Fewer ticks than files show that the run stopped early instead of going through all 20.
        EXPECT_LT(files, 20);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(Close());
        // The second pass opens a window of its own and expects a single refusal, so the window
        // and the recorded messages are cleared away.
        Destroy();
        ui.messages.clear();
    }
}

// While any run is active, the commands that start a run or free databases and folders are
// held back; the others stay usable, and all come back when the run is over.
TEST_F(LifeCycleTest, RunCommandsAreHeldBackWhileAnyRunIsActive)
{
    const char* held[] = {"taRefreshDatabases", "taForceRefresh", "taAnalyzeAll",   "taForceAnalyze",
                          "taDoScan",           "taAddDatabase",  "taRemDatabase",  "taAddFolder",
                          "taRemFolder",        "taApplyFolder",  "taApplyDatabase"};
    const char* usable[] = {"taCancel", "taTWMarkDelete", "taTWDeleteMarked", "taSaveLog", "taAbout", "taExit"};
    for (const bool oneDatabase : {false, true}) {
        SCOPED_TRACE(oneDatabase ? "forced analysis of one database" : "analysis of all databases");
        std::vector<std::string> enabledDuringRun;
        // Takes one snapshot, at the first file, and returns at once on later calls.
        g_atFile = [&] {
            if (!enabledDuringRun.empty())
                return;
            // Marks that the snapshot was taken. Even if no command were enabled the list would
            // not be empty, so an empty list means that the hook never ran.
            enabledDuringRun.push_back("-");
            // Actions without a name are passed over, as the lists above could not refer to them.
            for (QAction* a : Window().findChildren<QAction*>())
                if (a->isEnabled() && !a->objectName().isEmpty())
                    enabledDuringRun.push_back(a->objectName().toStdString());
        };
        AnalyzeWithWindowOpen(5, oneDatabase);
        ASSERT_FALSE(enabledDuringRun.empty());
        const auto enabled = [&](const char* name) {
            return std::find(enabledDuringRun.begin(), enabledDuringRun.end(), name) != enabledDuringRun.end();
        };
        for (const char* name : held)
            EXPECT_FALSE(enabled(name)) << name;
        for (const char* name : usable)
            EXPECT_TRUE(enabled(name)) << name;
        // Lets the window handle what the end of the run has queued before the commands are
        // checked again.
        QApplication::processEvents();
        for (const char* name : held)
            EXPECT_TRUE(Action(name)->isEnabled()) << name << " after the run";
        // Closes off this window so that the other kind of run starts with a fresh one.
        Destroy();
    }
}

// The calls name no window, yet their boxes are recorded with the text, type and answer that a
// window's own box would have.
TEST_F(LifeCycleTest, EngineNoticesShowAsTheWindowsMessageBoxes)
{
    Open();
    qv::ShowMessage("plain notice");
    // No answer is queued, so the box returns OK.
    EXPECT_EQ(qv::MessageDlg("no files", qv::MsgDlgType::Error, qv::mbOK), qv::mrOk);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Custom);
    EXPECT_EQ(ui.messages[1].text, "no files");
    EXPECT_EQ(ui.messages[1].type, qv::MsgDlgType::Error);
}

} // namespace
