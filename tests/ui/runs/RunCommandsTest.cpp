/*
 * Runs the window's refresh and analyse commands against pictures on a fake drive and checks what
 * a user would notice: log lines, beeps, message boxes, counts and saved files. A typical test
 * fills the drive, opens the window, adds a database straight to the window's manager, triggers an
 * action by its name and reads the traces left behind. The fixture records beeps and boxes and
 * adds them up over a whole test, so two runs give two beeps. The log's length has to be read
 * before a trigger, since it is what separates the new lines from older ones.
 */
#include "ui/util/WindowFixture.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "ui/logs/LogLines.h"
#include "ui/services/WaitCursor.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FakeDrive.h"
#include "util/FileBytes.h"
#include "util/FileOpenCounter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The blanks at the end belong to the expected texts. The checks compare whole lines or line ends,
// so trimming them here would make the tests fail.
const std::string kAnalyzeAllStarts = " - 启动分析全部文件   ";
const std::string kAnalyzeAllEnds = " - 全部文件分析完成。  ";
const std::string kForceAnalyzeStarts = " - 启动强制分析         ";
const std::string kForceAnalyzeEnds = " - 强制分析完成          ";

// A clock that moves a second per reading, so the analysis lets the window work at every file.
std::uint32_t g_fakeTicks = 0;
std::uint32_t FastTicks() noexcept
{
    // Gives 1000, 2000, 3000 and so on. The counter is not set back between tests, so only the
    // difference between two readings means anything.
    return g_fakeTicks += 1000;
}

// Adds sample files, databases and log checks to the window fixture, which supplies the fake
// drive, the recorded user interface and the access to the window.
class RunCommandsTest : public qvtest::WindowFixture
{
  protected:
    // C:\pics\ with four sample pictures, a damaged one and a text file; C:\dbs\ for databases.
    void MakePictures()
    {
        // The samples are copied, so a test can add or damage files without touching the
        // originals.
        const fs::path samples = fs::path(QV_TEST_DATA_DIR) / "pictures";
        pics = drive.mkdir("pics");
        // Four samples plus the two files written below make the six files that the counts and
        // progress figures in the tests rely on. Another file here means changing those numbers
        // too.
        for (const char* name : {"baseline420.jpg", "progressive.jpg", "info24.bmp", "interlaced.gif"})
            fs::copy_file(samples / name, pics / name);
        // The name promises a JPEG but the content is plain text, so each analysis that reads it
        // logs an error.
        drive.write("pics/broken.jpg", "this is no picture");
        drive.write("pics/notes.txt", "plain text");
        // A database can only be saved into a folder that exists; AddDatabase places its files
        // here.
        drive.mkdir("dbs");
    }

    // The name serves twice: "Photos" becomes the database's name and its file C:\dbs\Photos.qdb.
    // The root is added behind the window's back, so the tree is refreshed at the end; otherwise
    // FocusRow could find no row for it.
    TTWCatalog* AddDatabase(const std::string& name, const std::string& folder, std::int32_t folderType = ftStandard)
    {
        TTWCatalog* db = Window().Manager().AddCatalog();
        db->Name = name;
        db->FileName = "C:\\dbs\\" + name + ".qdb";
        TTWRootNode* root = db->AddRoot();
        root->IncludeSubfolders = true;
        root->FolderType = folderType;
        root->SetPath(folder);
        Window().Databases().RefreshDatabaseTree();
        return db;
    }

    TreeListAdapter* Tree() { return Window().Databases().Widgets().tlDatabases; }

    // Picks the database's own row, or with child set the row of its first folder. A failed ASSERT
    // leaves only this helper, not the calling test, which then goes on without the focus it
    // wanted.
    void FocusRow(int topLevel, bool child)
    {
        QTreeWidgetItem* row = Tree()->TopLevel(topLevel);
        ASSERT_NE(row, nullptr);
        if (child)
            row = TreeListAdapter::FirstChild(row);
        // Checked a second time because a database row without folders has no first child.
        ASSERT_NE(row, nullptr);
        Tree()->SetFocused(row);
    }

    // Lines logged from the given line on.
    QStringList LinesFrom(int first) const { return LogLines().mid(first); }

    // An event line: the date and time of a moment from `since` to now in the "c" form, then the text.
    static void ExpectEventLine(const QString& line, const std::string& text, TDateTime since)
    {
        // The exact second of the logged line is unknown, so the text is built for one moment
        // after another and compared whole. Times are in days, so 1/86400 is one second. The half
        // second of slack keeps rounding in the repeated additions from losing the last step: a
        // span of exactly 2 seconds tries offsets 0, 1 and 2.
        const TDateTime now = qv::NowDateTime();
        for (TDateTime t = since; t <= now + 0.5 / 86400; t += 1.0 / 86400)
            if (line.toStdString() == qv::EventLine(t, text))
                return;
        // Does not end the test, so the checks after a wrong line still run and report.
        ADD_FAILURE() << "not an event line with \"" << text << "\": \"" << line.toStdString() << "\"";
    }

    // Takes a CRC other than zero as the sign of an analysed file. Only files directly in each
    // root folder are visited; those in subfolders are not counted.
    static int AnalysedFiles(TTWCatalog& db)
    {
        int analysed = 0;
        for (TTWRootNode* root : db.Roots)
            for (TTWFileNode* f = root->RootFolder->FirstFile; f; f = f->Next)
                analysed += f->CRC != 0 ? 1 : 0;
        return analysed;
    }

    fs::path pics;
};

// An empty manager is no reason to skip steps: the run still writes both event lines, saves a list
// with a count of zero and beeps once.
TEST_F(RunCommandsTest, AnalyseAllWithoutDatabasesStillLogsSavesAndBeeps)
{
    Open();
    // Both values are taken before the trigger: the start bounds the times that ExpectEventLine
    // accepts, and the line count marks where this run's log begins.
    const TDateTime start = qv::NowDateTime();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taAnalyzeAll");
    const QStringList lines = LinesFrom(first);
    // Fatal on purpose, because the next lines index into the list.
    ASSERT_EQ(lines.size(), 2);
    ExpectEventLine(lines[0], kAnalyzeAllStarts, start);
    ExpectEventLine(lines[1], kAnalyzeAllEnds, start);
    const std::string list = qvtest::ReadFileBytes(ProgramFile("default.twc"));
    EXPECT_NE(list.find("[CurrentDatabases]"), std::string::npos) << list;
    EXPECT_NE(list.find("dbcount=0"), std::string::npos) << list;
    EXPECT_EQ(Tree()->TopLevelCount(), 0);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Action("taDatabases")->isEnabled());
    // Zero means that each wait begun during the run was also ended.
    EXPECT_EQ(qv::WaitCount(), 0);
}

// One unreadable picture must not spoil the run: it is logged, but all six files count as analysed
// and the database and the list are saved.
TEST_F(RunCommandsTest, AnalyseAllLogsDamagedPicturesAndSavesEveryDatabase)
{
    MakePictures();
    Open();
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    const TDateTime start = qv::NowDateTime();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taAnalyzeAll");

    const QStringList lines = LinesFrom(first);
    // Start line, end line and at least one error. How many lines the damaged picture causes is
    // left open, so the loop checks everything between the first and the last; with three lines
    // that is index 1 alone.
    ASSERT_GE(lines.size(), 3);
    ExpectEventLine(lines.front(), kAnalyzeAllStarts, start);
    ExpectEventLine(lines.back(), kAnalyzeAllEnds, start);
    for (int i = 1; i + 1 < lines.size(); ++i) {
        // Only the damaged picture fails, each time with its full path.
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" ERROR: "))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" C:\\pics\\broken.jpg"))) << lines[i].toStdString();
    }

    EXPECT_TRUE(fs::exists(drive.path() / "dbs" / "Photos.qdb"));
    const std::string list = qvtest::ReadFileBytes(ProgramFile("default.twc"));
    EXPECT_NE(list.find("dbcount=1"), std::string::npos) << list;
    EXPECT_NE(list.find("C:\\dbs\\Photos.qdb"), std::string::npos) << list;

    EXPECT_EQ(db->Counts.Files, 6);
    EXPECT_EQ(db->Counts.Analyzed, 6); // every file has its CRC, the damaged one too
    EXPECT_EQ(Window().Manager().Counts.Analyzed, 6);
    // The tree shows the new counts (it was rebuilt after the run).
    QTreeWidgetItem* row = Tree()->TopLevel(0);
    ASSERT_NE(row, nullptr);
    // Looks through all columns, so the test does not depend on which one holds the count.
    bool shown = false;
    for (int c = 0; c < row->columnCount(); ++c)
        shown = shown || row->text(c).contains(QStringLiteral("6"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui.beeps, 1);
    // These two parts of the status bar are in use only during a run and must be blank again after
    // it.
    EXPECT_TRUE(StatusText(2).isEmpty());
    EXPECT_TRUE(StatusText(3).isEmpty());
}

TEST_F(RunCommandsTest, SecondAnalysisReadsOnlyWhatIsUnknownYetCountsEveryFile)
{
    MakePictures();
    Open();
    // The status bar shows every file here; what it shows is recorded after the window's handler.
    TTWCatalogManager& manager = Window().Manager();
    QStringList shown;
    // The previous handler is copied into the wrapper before being replaced, and it is called
    // first, so the text recorded afterwards already belongs to the current file.
    manager.OnAnalyzeFile = [this, &shown, inner = manager.OnAnalyzeFile](TTWFileNode* f, bool a, bool b, bool& d) {
        inner(f, a, b, d);
        shown << StatusText(2);
    };
    Window().Progress().TickCount = FastTicks;
    AddDatabase("Photos", "C:\\pics");
    // Watches from the first run on. Seeing that run open a picture proves that the counter works,
    // which gives meaning to the missing opens in the second run.
    qvtest::FileOpenCounter reads(pics);
    Trigger("taAnalyzeAll");
    EXPECT_GE(reads.Opens()["baseline420.jpg"], 1);
    EXPECT_EQ(Window().Progress().FProgressPos, 6);

    // Both records are emptied so that they describe the second run alone.
    reads.Clear();
    shown.clear();
    Trigger("taAnalyzeAll");
    const std::map<std::string, int> opens = reads.Opens();
    // The damaged picture still has no signature, so only it is read again.
    for (const auto& [name, count] : opens)
        EXPECT_EQ(name, "broken.jpg") << count;
    // Files that need no reading still move the progress on, so it reaches 6 although at most one
    // file was opened.
    EXPECT_EQ(Window().Progress().FProgressPos, 6);
    EXPECT_EQ(Window().Progress().FProgressMax, 6);
    EXPECT_EQ(shown, QStringList({"1 / 6", "2 / 6", "3 / 6", "4 / 6", "5 / 6", "6 / 6"}));
}

TEST_F(RunCommandsTest, CancelStopsAtTheNextFileAndKeepsWhatWasDone)
{
    MakePictures();
    Open();
    // The user presses Cancel while the first file is on its way; the databases copy the
    // manager's handlers, so the wrapper goes in first.
    TTWCatalogManager& manager = Window().Manager();
    manager.OnAnalyzeFile = [this, inner = manager.OnAnalyzeFile, first = true](TTWFileNode* f, bool a, bool b,
                                                                                bool& d) mutable {
        // True for the first file only. The zero timer does not cancel at once; it fires when the
        // analysis next lets the window handle events, just as a real click would.
        if (std::exchange(first, false))
            QTimer::singleShot(0, &Window(), [this] { Trigger("taCancel"); });
        inner(f, a, b, d);
    };
    // With a second passing at every reading, the window gets its turn right after the first file,
    // which makes the result exactly 1 and not a matter of speed.
    Window().Progress().TickCount = FastTicks;
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    Trigger("taAnalyzeAll");

    EXPECT_EQ(AnalysedFiles(*db), 1);
    EXPECT_EQ(Window().Progress().FProgressPos, 1);
    // Saved with the one result.
    TTWCatalogManager other;
    // Loading into a separate manager shows what is in the file itself, not what the window still
    // holds in memory.
    TTWCatalog* saved = other.AddCatalog();
    saved->LoadFromFile("C:\\dbs\\Photos.qdb");
    EXPECT_EQ(AnalysedFiles(*saved), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(Action("taAnalyzeAll")->isEnabled());
    // The log says the analysis was cancelled, not that every file was analysed.
    EXPECT_TRUE(LogLines().last().endsWith(QStringLiteral(" - 分析已取消。"))) << LogLines().last().toStdString();
}

// A forced analysis that cannot reach its folder shows one error, yet still logs its end, beeps
// and frees the window. Neither the database nor the list is saved.
TEST_F(RunCommandsTest, ForcedAnalysisOfAbsentRemovableFolderEndsAfterItsClosingSteps)
{
    drive.mkdir("card");
    qv::InstallFakeDriveTable(
        {qvtest::Drive('C', drive.str(), qv::DRIVE_FIXED, "SYSTEM"),
         qvtest::Drive('F', (drive.path() / "card").string(), qv::DRIVE_REMOVABLE, "CARD", false)});
    Open();
    // The root's drive fields are filled in directly, without AddDatabase and its SetPath, to
    // match the removable drive F: labelled CARD in the table above.
    TTWCatalog* db = Window().Manager().AddCatalog();
    db->Name = "Card";
    db->FileName = "C:\\Card.qdb";
    TTWRootNode* root = db->AddRoot();
    root->DriveType = qv::DRIVE_REMOVABLE;
    root->Drive = "F:";
    root->VolumeLabel = "CARD";
    root->Path = "F:\\Photos";
    Window().Databases().RefreshDatabaseTree();
    FocusRow(0, true);

    const TDateTime start = qv::NowDateTime();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taForceAnalyze");
    const QStringList lines = LinesFrom(first);
    ASSERT_EQ(lines.size(), 2);
    ExpectEventLine(lines[0], kForceAnalyzeStarts, start);
    ExpectEventLine(lines[1], kForceAnalyzeEnds, start);
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], "Please insert disk containing \r\nF:\\Photos\r\nto your F: drive and try again.");
    EXPECT_FALSE(fs::exists(drive.path() / "Card.qdb"));
    EXPECT_FALSE(fs::exists(ProgramFile("default.twc")));
    EXPECT_TRUE(Action("taForceAnalyze")->isEnabled());
    EXPECT_EQ(qv::WaitCount(), 0);
}

// With no row focused, both forced commands show an error box and do nothing else: no log line, no
// beep, no saved list.
TEST_F(RunCommandsTest, ForcedCommandsWithoutRowOnlyComplain)
{
    const struct
    {
        const char* action;
        const char* message;
    } cases[] = {
        {"taForceRefresh", "请选择一个文件夹再更新。          "},
        {"taForceAnalyze", "请选择一个文件夹再分析            "},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The record grows over the whole test; without clearing it the second command would find
        // two messages.
        ui.messages.clear();
        const int lines = static_cast<int>(LogLines().size());
        // Starts with the failing value, so the test also fails if the hook below is never called.
        bool busyWhileShown = true;
        // Looks at the window while the box is open, when a wait cursor or disabled actions would
        // get in the user's way. Looking after the trigger would be too late to tell.
        ui.whileMessageShown = [&](const qv::MessageDlgRequest&) {
            busyWhileShown = qv::WaitCount() != 0 || QApplication::overrideCursor() != nullptr ||
                             !Action("taDatabases")->isEnabled();
        };
        Trigger(c.action);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].type, qv::MsgDlgType::Error);
        EXPECT_EQ(ui.messages[0].buttons, unsigned{qv::mbOK});
        EXPECT_FALSE(busyWhileShown);
        EXPECT_EQ(LogLines().size(), lines);
        EXPECT_EQ(ui.beeps, 0);
        EXPECT_FALSE(fs::exists(ProgramFile("default.twc")));
    }
}

TEST_F(RunCommandsTest, ForcedAnalysisOfFolderSavesItsDatabaseOrLogsWhyNot)
{
    MakePictures();
    Open();
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    // The first run starts from the folder's row, the second further down from the database's row,
    // so both kinds of row are covered.
    FocusRow(0, true);
    Trigger("taForceAnalyze");
    EXPECT_EQ(Window().Progress().FProgressMax, 6);
    EXPECT_EQ(AnalysedFiles(*db), 6);
    EXPECT_TRUE(fs::exists(drive.path() / "dbs" / "Photos.qdb"));
    EXPECT_TRUE(ui.errors.empty());

    // A database file that cannot be made: the run ends normally and the log says why.
    db->FileName = "C:\\gone\\Photos.qdb";
    const int first = static_cast<int>(LogLines().size());
    FocusRow(0, false);
    Trigger("taForceAnalyze");
    // The damaged picture fails again on the way; the save's line comes last before the end line.
    const QStringList lines = LinesFrom(first);
    // Start line, the damaged picture, the failed save, end line. The fixed count makes the
    // indexes 2 and 3 below valid.
    ASSERT_EQ(lines.size(), 4);
    const QString& saveLine = lines[2];
    EXPECT_TRUE(saveLine.contains(QString::fromUtf8(" ERROR: 无法创建文件 "))) << saveLine.toStdString();
    EXPECT_TRUE(saveLine.endsWith(QStringLiteral(" C:\\gone\\Photos.qdb"))) << saveLine.toStdString();
    EXPECT_TRUE(lines[3].endsWith(QString::fromStdString(kForceAnalyzeEnds)));
    // A failed save goes to the log only and opens no error box.
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(ui.beeps, 2);
}

TEST_F(RunCommandsTest, RefreshAllRescansWithoutLogOrSave)
{
    MakePictures();
    Open();
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    // Written after the database was added, so only a new scan can raise the count from 6 to 7.
    // The content is no picture, which does not matter for counting files.
    drive.write("pics/new.jpg", "x");
    const int lines = static_cast<int>(LogLines().size());
    Trigger("taRefreshDatabases");
    EXPECT_EQ(db->Counts.Files, 7);
    EXPECT_EQ(LogLines().size(), lines);
    EXPECT_FALSE(fs::exists(drive.path() / "dbs" / "Photos.qdb"));
    EXPECT_EQ(ui.beeps, 1);

    drive.write("pics/newer.jpg", "y");
    // The forced refresh works on the focused row, so a row is chosen here; the command for all
    // databases above needed none.
    FocusRow(0, false);
    Trigger("taForceRefresh");
    EXPECT_EQ(db->Counts.Files, 8);
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(qv::WaitCount(), 0);
}

TEST_F(RunCommandsTest, SplitButtonDropsDownTheFourRunCommands)
{
    Open();
    auto* split = Window().findChild<QToolButton*>(QStringLiteral("tbbRefreshDatabases"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->text(), QString::fromUtf8("分析所有图片"));
    ASSERT_EQ(split->menu(), Window().findChild<QMenu*>("pmDatabasesAnalyze"));
    // Separators are written as "-", so one comparison covers the commands, their order and the
    // grouping.
    QStringList items;
    for (QAction* item : split->menu()->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    EXPECT_EQ(items, QStringList({"taRefreshDatabases", "taForceRefresh", "-", "taAnalyzeAll", "taForceAnalyze"}));
    split->click();
    EXPECT_EQ(ui.beeps, 1); // the button's own part analyses all
    EXPECT_TRUE(LogLines().last().endsWith(QString::fromStdString(kAnalyzeAllEnds)));
}

} // namespace
