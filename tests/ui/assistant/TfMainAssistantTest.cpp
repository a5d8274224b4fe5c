/*
 * Checks the assistant pane, the hint switch and the saving of the log in the main window, with
 * files on a temporary drive and scripted answers in place of file dialogs. The page is read as
 * the window opens, so a test that needs one writes it before calling Open(). Close() and
 * Destroy() followed by another Open() play the next start of the program. The pane's state is
 * checked in the dock, in the command's action and in the toolbar button, which have to agree
 * whichever of them the user worked with.
 */
#include "ui/util/WindowFixture.h"

#include "support/gWorldGlobal.h"
#include "ui/assistant/ApplicationHints.h"
#include "ui/assistant/AssistantPane.h"
#include "ui/assistant/BalloonHint.h"
#include "ui/util/ToolTipRequests.h"
#include "util/FileBytes.h"
#include "util/OrdinaryUser.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>

namespace {

using qvtest::ReadFileBytes;
using qvtest::WindowFixture;

class AssistantWindow : public WindowFixture
{
  protected:
    // Hints are a setting of the whole process, so a test that ends with them off must not pass
    // that on.
    ~AssistantWindow() override { ApplicationHints::Instance().SetShowHint(true); }

    // The widgets are looked up anew at each call because a test may destroy the window and open
    // another; a kept pointer would then dangle.
    QDockWidget* Dock() { return Window().findChild<QDockWidget*>("ToolWinAssistant"); }
    QTextBrowser* Page() { return Window().findChild<QTextBrowser*>("htmlAssistant"); }
    std::string SavedLog(const char* name) { return ReadFileBytes(drive.path() / name); }
};

} // namespace

TEST_F(AssistantWindow, TheCommandShowsAndHidesThePaneAndItsCloseButtonUnchecksIt)
{
    std::string page = "<html><body><p>先建立一个数据库。</p>";
    // The extra paragraphs make the page taller than the pane. With a short page the scroll bar
    // would stand at 0 anyway and the check below would prove nothing.
    for (int i = 0; i < 40; ++i)
        page += "<p>再添加文件夹。</p>";
    WriteProgramFile("old_assistant.txt", page + "</body></html>");
    TfMain& w = Open();
    ASSERT_NE(Dock(), nullptr);
    EXPECT_EQ(w.dockWidgetArea(Dock()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(Dock()->windowTitle(), QStringLiteral("助手"));
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_TRUE(Page()->toPlainText().contains(QStringLiteral("先建立一个数据库。")));
    // With both switches off, the browser does not follow a link in the page by itself.
    EXPECT_FALSE(Page()->openLinks());
    EXPECT_FALSE(Page()->openExternalLinks());
    EXPECT_EQ(Page()->verticalScrollBar()->value(), 0); // the page opens at its top

    // The pane starts visible and the command checked, so the first trigger hides the pane and the
    // second shows it.
    Trigger("taAssistant");
    EXPECT_FALSE(Action("taAssistant")->isChecked());
    EXPECT_FALSE(Dock()->isVisible());
    Trigger("taAssistant");
    EXPECT_TRUE(Action("taAssistant")->isChecked());
    EXPECT_TRUE(Dock()->isVisible());

    Dock()->close(); // its own close button
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(Action("taAssistant")->isChecked());
    auto* button = w.findChild<QToolBar*>("Toolbar971")->findChild<QToolButton*>("tbbShowAssistant");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    // One trigger must be enough to bring the pane back. Had the action stayed checked when the
    // dock was closed, this trigger would only uncheck it and the pane would remain hidden.
    Trigger("taAssistant");
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_TRUE(Action("taAssistant")->isChecked());

    Dock()->toggleViewAction()->trigger(); // the window's own menu of docks
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(Action("taAssistant")->isChecked());
}

TEST_F(AssistantWindow, TheViewKeepsItsMarginsAsThePaneResizes)
{
    Open();
    QWidget* client = Dock()->widget();
    for (const QSize size : {client->sizeHint(), QSize(300, 200)}) {
        client->resize(size);
        // The view keeps 40 pixels free on the left and 4 on each other side: at 300 by 200 it is
        // 256 wide and 192 high.
        EXPECT_EQ(Page()->geometry(), QRect(40, 4, size.width() - 44, size.height() - 8));
    }
}

// A user who reset the program by deleting its data folder may have deleted the page with it.
TEST_F(AssistantWindow, AMissingPageShowsOneLineNamingWhereItWasLookedFor)
{
    Open();
    // The message names both places: first the program's own folder, then the share folder.
    const QString besideProgram = QString::fromStdString((programDir / "old_assistant.txt").string());
    const QString shared = QString::fromStdString((drive.path() / "share/quorvane/old_assistant.txt").string());
    EXPECT_EQ(Page()->toPlainText(),
              QStringLiteral("找不到助手页面：") + besideProgram + QStringLiteral(" 或 ") + shared);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(AssistantWindow, AnInstalledProgramReadsThePageFromItsShareFolderUnlessOneLiesBesideIt)
{
    // The share folder is found from the program's folder, one level up: C:\opt\bin leads to
    // C:\opt\share\quorvane. The second argument, the home folder, plays no part in where the page
    // is found here.
    gWorldGlobal::Initialize("C:\\opt\\bin\\quorvane", "C:\\prog");
    drive.write("opt/share/quorvane/old_assistant.txt", "<p>安装的页面</p>");
    Open();
    EXPECT_EQ(Page()->toPlainText(), QStringLiteral("安装的页面"));
    Close();
    Destroy();

    // The page in the share folder is still there, so the second result shows that the one beside
    // the program wins.
    drive.write("opt/bin/old_assistant.txt", "<p>程序旁的页面</p>");
    Open();
    EXPECT_EQ(Page()->toPlainText(), QStringLiteral("程序旁的页面"));
}

TEST_F(AssistantWindow, AssistantAndHintsStatesSurviveTheNextStart)
{
    Open();
    // Both commands start checked, so one trigger each turns them off.
    Trigger("taAssistant");
    Trigger("taShowHints");
    EXPECT_FALSE(ApplicationHints::Instance().ShowHint());
    ASSERT_TRUE(Close());
    Destroy();
    // The shared object would otherwise still be off from the first window, and the last check
    // would pass even if nothing had been stored.
    ApplicationHints::Instance().SetShowHint(true);

    Open();
    EXPECT_FALSE(Action("taAssistant")->isChecked());
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(Action("taShowHints")->isChecked());
    EXPECT_FALSE(ApplicationHints::Instance().ShowHint());
}

TEST_F(AssistantWindow, HintsOffKeepsEveryTooltipFromTheToolbarButtons)
{
    TfMain& w = Open();
    auto* button = w.findChild<QToolBar*>("Toolbar971")->findChild<QToolButton*>("tbbShowAssistant");
    ASSERT_NE(button, nullptr);
    qvtest::ToolTipCounter counter;
    button->installEventFilter(&counter);

    qvtest::AskForToolTip(button);
    // A balloon must appear while hints are on; without this the missing balloons below could have
    // another cause.
    ASSERT_NE(ApplicationHints::Instance().VisibleBalloon(), nullptr);
    Trigger("taShowHints");
    EXPECT_EQ(ApplicationHints::Instance().VisibleBalloon(), nullptr);
    qvtest::AskForToolTip(button);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(ApplicationHints::Instance().VisibleBalloon(), nullptr);
    Trigger("taShowHints");
    qvtest::AskForToolTip(button);
    EXPECT_NE(ApplicationHints::Instance().VisibleBalloon(), nullptr);
}

// A button of a command with a hint shows the hint; one of a command without a hint shows no
// balloon at all (not its caption).
TEST_F(AssistantWindow, OnlyCommandsWithAHintShowABalloon)
{
    TfMain& w = Open();
    struct HintCase
    {
        const char* button;
        QString balloon; // empty: none
    };
    for (const HintCase& c :
         {HintCase{"tbbShowAssistant", QStringLiteral("显示助手")}, HintCase{"tbbStartDupescan", QString()},
          HintCase{"ToolbarButton971", QStringLiteral("分析所有文件")},
          HintCase{"tbbSaveDatabase", QStringLiteral("应用变化到数据库")}}) {
        SCOPED_TRACE(c.button);
        auto* button = w.findChild<QToolButton*>(c.button);
        ASSERT_NE(button, nullptr);
        Trigger(std::string(c.button) == "tbbSaveDatabase" ? "taDatabases" : "taCompare");
        qvtest::AskForToolTip(button);
        BalloonHint* balloon = ApplicationHints::Instance().VisibleBalloon();
        if (c.balloon.isEmpty()) {
            // The message is put together only when the check fails, and then the balloon is not
            // null.
            EXPECT_EQ(balloon, nullptr) << balloon->Text().toStdString();
        } else {
            ASSERT_NE(balloon, nullptr);
            EXPECT_EQ(balloon->Text(), c.balloon);
        }
        // Takes the balloon away before the next row. One left over from tbbShowAssistant would
        // fail the row for tbbStartDupescan, which expects none.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
}

// The page lies on the system's colour of text areas, beside the bulb on the tooltip colour, and at the pane's
// first height its view shows two whole lines of text.
TEST_F(AssistantWindow, ThePageShowsTwoWholeLinesOnTheWindowColour)
{
    WriteProgramFile("old_assistant.txt", "<html><body><p>第一行</p><p>第二行</p><p>第三行</p></body></html>");
    Open();
    QTextBrowser* page = Page();
    // The viewport is asked for its own background role, so the check holds whichever role it
    // paints with.
    EXPECT_EQ(page->viewport()->palette().color(page->viewport()->backgroundRole()),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(Dock()->widget()->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::ToolTipBase));
    const QTextDocument* doc = page->document();
    const QFontMetrics metrics(doc->defaultFont());
    // Two lines plus the document's margin above and below: with a line spacing of 17 and Qt's
    // default margin of 4 that is 34 + 8 = 42 pixels. Space between paragraphs is not counted.
    const double twoLines = 2 * metrics.lineSpacing() + 2 * doc->documentMargin();
    EXPECT_GE(page->viewport()->height(), twoLines);
}

// The guide shipped beside the program: menu names as the user sees them, and advice that holds.
TEST(AssistantGuide, NamesMenusAsShownAndGivesNoWrongAdvice)
{
    QFile file(QStringLiteral(QV_ASSISTANT_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    // The page is searched as the text a reader sees, so tags cannot split a phrase and an
    // ampersand written as an entity is found too.
    doc.setHtml(QString::fromUtf8(file.readAll()));
    const QString text = doc.toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("(&"))) << "a menu name with its access-key mark";
    EXPECT_FALSE(text.contains(QStringLiteral("0 表示只找"))) << "tolerance 0 finds nothing";
    EXPECT_TRUE(text.contains(QStringLiteral("数据库(D)")));
}

TEST_F(AssistantWindow, TheLogIsSavedAsCrLfLinesUnderTheChosenName)
{
    TfMain& w = Open();
    // The text has a bare line feed and no end to its last line. In the file both lines must end
    // in CR LF, and the blanks at the end of the first must stay.
    w.findChild<QPlainTextEdit*>("memoLogs")
        ->setPlainText(QStringLiteral("2026-12-17 10:00:00 - 启动分析全部文件   \n第二行"));
    const std::string folder = drive.str() + "/";
    // Two answers serve three saves; the third finds none left, which counts as cancelling. The
    // names lack an extension, so the default one is added and "log" becomes "log.txt".
    ui.saveAnswers = {folder + "log", folder + "log"};
    Trigger("taSaveLog");
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].filter, "Logs (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(ui.saveRequests[0].defaultExt, "txt");
    EXPECT_EQ(ui.saveRequests[0].initialDir, programDir.string());
    EXPECT_EQ(SavedLog("log.txt"), "2026-12-17 10:00:00 - 启动分析全部文件   \r\n第二行\r\n");
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "log"));

    w.findChild<QPlainTextEdit*>("memoLogs")->clear(); // over the same file, without a question
    Trigger("taSaveLog");
    // An empty log gives a file of zero bytes, not one with a single line end.
    EXPECT_EQ(SavedLog("log.txt"), "");
    EXPECT_TRUE(ui.messages.empty());

    Trigger("taSaveLog"); // cancelled: nothing written
    EXPECT_EQ(ui.saveRequests.size(), 3u);
    EXPECT_TRUE(ui.errors.empty());
}

// On a case-sensitive disk "LOG.TXT" is a file of its own: saving under that name beside
// "log.txt" makes it and leaves the other as it was.
TEST_F(AssistantWindow, TheLogSavedAsLogTxtInCapitalsLeavesItsCaseTwinAlone)
{
    TfMain& w = Open();
    w.findChild<QPlainTextEdit*>("memoLogs")->setPlainText(QStringLiteral("新的一行"));
    const auto old = drive.write("logs/log.txt", "old\r\n");
    // The name already has an extension, so none is added.
    ui.saveAnswers = {drive.str() + "/logs/LOG.TXT"};
    Trigger("taSaveLog");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    EXPECT_EQ(ReadFileBytes(drive.path() / "logs/LOG.TXT"), "新的一行\r\n");
}

TEST_F(AssistantWindow, ALogThatCannotBeCreatedGivesTheErrorAndKeepsLogAndOldFile)
{
    TfMain& w = Open();
    w.findChild<QPlainTextEdit*>("memoLogs")->setPlainText(QStringLiteral("一行"));
    const auto old = drive.write("ro/log.txt", "old\r\n");
    // The drive's folder has to be open to other users, or the ordinary user could not even reach
    // "ro". That folder can be read and entered but takes no new files.
    ASSERT_EQ(chmod(drive.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((drive.path() / "ro").c_str(), 0555), 0);
    ui.saveAnswers = {drive.str() + "/ro/log.txt"};
    {
        // The superuser is not held back by permission bits, so the save runs with an ordinary
        // user's rights. The block limits them to this one step, and the test is skipped where
        // they cannot be taken.
        qvtest::OrdinaryUser user;
        if (!user.Ready())
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        Trigger("taSaveLog");
    }
    ASSERT_EQ(ui.errors.size(), 1u);
    // The file was chosen by its host path, but the message names it by its drive path.
    EXPECT_EQ(ui.errors[0], "无法创建文件 C:\\ro\\log.txt.");
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    EXPECT_EQ(w.findChild<QPlainTextEdit*>("memoLogs")->toPlainText(), QStringLiteral("一行"));
}
