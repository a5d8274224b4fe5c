#include "ui/util/WindowFixture.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "ui/frame/LogLines.h"
#include "ui/frame/WaitCursor.h"
#include "util/FakeDrive.h"
#include "util/FileBytes.h"
#include "util/FileOpenCounter.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

const std::string kAnalyzeAllStarts = " - 启动分析全部文件   ";
const std::string kAnalyzeAllEnds = " - 全部文件分析完成。  ";
const std::string kForceAnalyzeStarts = " - 启动强制分析         ";
const std::string kForceAnalyzeEnds = " - 强制分析完成          ";

// A clock that moves a second per reading, so the analysis lets the window work at every file.
std::uint32_t g_fakeTicks = 0;
std::uint32_t FastTicks() noexcept
{
    return g_fakeTicks += 1000;
}

class RunCommandsTest : public qvtest::WindowFixture
{
  protected:
    // C:\pics\ with four sample pictures, a damaged one and a text file; C:\dbs\ for databases.
    void MakePictures()
    {
        const fs::path samples = fs::path(QV_TEST_DATA_DIR) / "pictures";
        pics = drive.mkdir("pics");
        for (const char* name : {"baseline420.jpg", "progressive.jpg", "info24.bmp", "interlaced.gif"})
            fs::copy_file(samples / name, pics / name);
        drive.write("pics/broken.jpg", "this is no picture");
        drive.write("pics/notes.txt", "plain text");
        drive.mkdir("dbs");
    }

    TTWCatalog* AddDatabase(const std::string& name, const std::string& folder, std::int32_t folderType = ftStandard)
    {
        TTWCatalog* db = Window().TWCatalogManager1->AddCatalog();
        db->Name = name;
        db->FileName = "C:\\dbs\\" + name + ".qdb";
        TTWRootNode* root = db->AddRoot();
        root->IncludeSubfolders = true;
        root->FolderType = folderType;
        root->SetPath(folder);
        Window().RefreshDatabaseTree();
        return db;
    }

    // Lines logged from the given line on.
    QStringList LinesFrom(int first) const { return LogLines().mid(first); }

    // An event line: the date and time of a moment from `since` to now in the "c" form, then the text.
    static void ExpectEventLine(const QString& line, const std::string& text, TDateTime since)
    {
        const TDateTime now = qv::NowDateTime();
        for (TDateTime t = since; t <= now + 0.5 / 86400; t += 1.0 / 86400)
            if (line.toStdString() == qv::EventLine(t, text))
                return;
        ADD_FAILURE() << "not an event line with \"" << text << "\": \"" << line.toStdString() << "\"";
    }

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

TEST_F(RunCommandsTest, AnalyseAllWithoutDatabasesStillLogsSavesAndBeeps)
{
    Open();
    const TDateTime start = qv::NowDateTime();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taAnalyzeAll");
    const QStringList lines = LinesFrom(first);
    ASSERT_EQ(lines.size(), 2);
    ExpectEventLine(lines[0], kAnalyzeAllStarts, start);
    ExpectEventLine(lines[1], kAnalyzeAllEnds, start);
    const std::string list = qvtest::ReadFileBytes(ProgramFile("default.twc"));
    EXPECT_NE(list.find("[CurrentDatabases]"), std::string::npos) << list;
    EXPECT_NE(list.find("dbcount=0"), std::string::npos) << list;
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Action("taDatabases")->isEnabled());
    EXPECT_EQ(qv::WaitCount(), 0);
}

TEST_F(RunCommandsTest, AnalyseAllLogsDamagedPicturesAndSavesEveryDatabase)
{
    MakePictures();
    Open();
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    const TDateTime start = qv::NowDateTime();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taAnalyzeAll");

    const QStringList lines = LinesFrom(first);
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
    EXPECT_EQ(Window().TWCatalogManager1->Counts.Analyzed, 6);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(StatusText(2).isEmpty());
    EXPECT_TRUE(StatusText(3).isEmpty());
}

TEST_F(RunCommandsTest, SecondAnalysisReadsOnlyWhatIsUnknownYetCountsEveryFile)
{
    MakePictures();
    Open();
    // The status bar shows every file here; what it shows is recorded after the window's handler.
    TTWCatalogManager& manager = *Window().TWCatalogManager1;
    QStringList shown;
    manager.OnAnalyzeFile = [this, &shown, inner = manager.OnAnalyzeFile](TTWFileNode* f, bool a, bool b, bool& d) {
        inner(f, a, b, d);
        shown << StatusText(2);
    };
    Window().TickCount = FastTicks;
    AddDatabase("Photos", "C:\\pics");
    qvtest::FileOpenCounter reads(pics);
    Trigger("taAnalyzeAll");
    EXPECT_GE(reads.Opens()["baseline420.jpg"], 1);
    EXPECT_EQ(Window().FProgressPos, 6);

    reads.Clear();
    shown.clear();
    Trigger("taAnalyzeAll");
    const std::map<std::string, int> opens = reads.Opens();
    // The damaged picture still has no signature, so only it is read again.
    for (const auto& [name, count] : opens)
        EXPECT_EQ(name, "broken.jpg") << count;
    EXPECT_EQ(Window().FProgressPos, 6);
    EXPECT_EQ(Window().FProgressMax, 6);
    EXPECT_EQ(shown, QStringList({"1 / 6", "2 / 6", "3 / 6", "4 / 6", "5 / 6", "6 / 6"}));
}

TEST_F(RunCommandsTest, CancelStopsAtTheNextFileAndKeepsWhatWasDone)
{
    MakePictures();
    Open();
    // The user presses Cancel while the first file is on its way; the databases copy the
    // manager's handlers, so the wrapper goes in first.
    TTWCatalogManager& manager = *Window().TWCatalogManager1;
    manager.OnAnalyzeFile = [this, inner = manager.OnAnalyzeFile, first = true](TTWFileNode* f, bool a, bool b,
                                                                                bool& d) mutable {
        if (std::exchange(first, false))
            QTimer::singleShot(0, &Window(), [this] { Trigger("taCancel"); });
        inner(f, a, b, d);
    };
    Window().TickCount = FastTicks;
    TTWCatalog* db = AddDatabase("Photos", "C:\\pics");
    Trigger("taAnalyzeAll");

    EXPECT_EQ(AnalysedFiles(*db), 1);
    EXPECT_EQ(Window().FProgressPos, 1);
    // Saved with the one result.
    TTWCatalogManager other;
    TTWCatalog* saved = other.AddCatalog();
    saved->LoadFromFile("C:\\dbs\\Photos.qdb");
    EXPECT_EQ(AnalysedFiles(*saved), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(Action("taAnalyzeAll")->isEnabled());
}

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
        ui.messages.clear();
        const int lines = static_cast<int>(LogLines().size());
        bool busyWhileShown = true;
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

} // namespace
