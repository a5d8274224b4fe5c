#include "ui/util/WindowFixture.h"

#include "ui/assistant/ApplicationHints.h"
#include "ui/assistant/AssistantPane.h"
#include "ui/util/ToolTipRequests.h"
#include "util/FileBytes.h"
#include "util/OrdinaryUser.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>

namespace {

using qvtest::ReadFileBytes;
using qvtest::WindowFixture;

class AssistantWindow : public WindowFixture
{
  protected:
    ~AssistantWindow() override { ApplicationHints::Instance().SetShowHint(true); }

    QDockWidget* Dock() { return Window().findChild<QDockWidget*>("ToolWinAssistant"); }
    QTextBrowser* Page() { return Window().findChild<QTextBrowser*>("htmlAssistant"); }
    std::string SavedLog(const char* name) { return ReadFileBytes(drive.path() / name); }
};

} // namespace

TEST_F(AssistantWindow, TheCommandShowsAndHidesThePaneAndItsCloseButtonUnchecksIt)
{
    std::string page = "<html><body><p>先建立一个数据库。</p>";
    for (int i = 0; i < 40; ++i)
        page += "<p>再添加文件夹。</p>";
    WriteProgramFile("old_assistant.txt", page + "</body></html>");
    TfMain& w = Open();
    ASSERT_NE(Dock(), nullptr);
    EXPECT_EQ(w.dockWidgetArea(Dock()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(Dock()->windowTitle(), QStringLiteral("助手"));
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_TRUE(Page()->toPlainText().contains(QStringLiteral("先建立一个数据库。")));
    EXPECT_FALSE(Page()->openLinks());
    EXPECT_FALSE(Page()->openExternalLinks());
    EXPECT_EQ(Page()->verticalScrollBar()->value(), 0); // the page opens at its top

    Trigger("taAssistant");
    EXPECT_FALSE(w.taAssistant->isChecked());
    EXPECT_FALSE(Dock()->isVisible());
    Trigger("taAssistant");
    EXPECT_TRUE(w.taAssistant->isChecked());
    EXPECT_TRUE(Dock()->isVisible());

    Dock()->close(); // its own close button
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(w.taAssistant->isChecked());
    auto* button = w.Toolbar971->findChild<QToolButton*>("tbbShowAssistant");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    Trigger("taAssistant");
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_TRUE(w.taAssistant->isChecked());

    Dock()->toggleViewAction()->trigger(); // the window's own menu of docks
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(w.taAssistant->isChecked());
}

TEST_F(AssistantWindow, TheViewKeepsItsMarginsAsThePaneResizes)
{
    Open();
    QWidget* client = Dock()->widget();
    for (const QSize size : {QSize(574, 66), QSize(300, 200)}) {
        client->resize(size);
        EXPECT_EQ(Page()->geometry(), QRect(40, 4, size.width() - 44, size.height() - 8));
    }
}

TEST_F(AssistantWindow, AMissingPageGivesAnEmptyPaneAndNoMessage)
{
    Open();
    EXPECT_TRUE(Page()->toPlainText().isEmpty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(AssistantWindow, AssistantAndHintsStatesSurviveTheNextStart)
{
    Open();
    Trigger("taAssistant");
    Trigger("taShowHints");
    EXPECT_FALSE(ApplicationHints::Instance().ShowHint());
    ASSERT_TRUE(Close());
    Destroy();
    ApplicationHints::Instance().SetShowHint(true);

    TfMain& again = Open();
    EXPECT_FALSE(again.taAssistant->isChecked());
    EXPECT_FALSE(Dock()->isVisible());
    EXPECT_FALSE(again.taShowHints->isChecked());
    EXPECT_FALSE(ApplicationHints::Instance().ShowHint());
}

TEST_F(AssistantWindow, HintsOffKeepsEveryTooltipFromTheToolbarButtons)
{
    TfMain& w = Open();
    auto* button = w.Toolbar971->findChild<QToolButton*>("tbbShowAssistant");
    ASSERT_NE(button, nullptr);
    qvtest::ToolTipCounter counter;
    button->installEventFilter(&counter);

    qvtest::AskForToolTip(button);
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

TEST_F(AssistantWindow, TheLogIsSavedAsCrLfLinesUnderTheChosenName)
{
    TfMain& w = Open();
    w.memoLogs->setPlainText(QStringLiteral("2026-12-17 10:00:00 - 启动分析全部文件   \n第二行"));
    const std::string folder = drive.str() + "/";
    ui.saveAnswers = {folder + "log", folder + "log"};
    Trigger("taSaveLog");
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].filter, "Logs (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(ui.saveRequests[0].defaultExt, "txt");
    EXPECT_EQ(ui.saveRequests[0].initialDir, programDir.string());
    EXPECT_EQ(SavedLog("log.txt"), "2026-12-17 10:00:00 - 启动分析全部文件   \r\n第二行\r\n");
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "log"));

    w.memoLogs->clear(); // over the same file, without a question
    Trigger("taSaveLog");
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
    w.memoLogs->setPlainText(QStringLiteral("新的一行"));
    const auto old = drive.write("logs/log.txt", "old\r\n");
    ui.saveAnswers = {drive.str() + "/logs/LOG.TXT"};
    Trigger("taSaveLog");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    EXPECT_EQ(ReadFileBytes(drive.path() / "logs/LOG.TXT"), "新的一行\r\n");
}

TEST_F(AssistantWindow, ALogThatCannotBeCreatedGivesTheErrorAndKeepsLogAndOldFile)
{
    TfMain& w = Open();
    w.memoLogs->setPlainText(QStringLiteral("一行"));
    const auto old = drive.write("ro/log.txt", "old\r\n");
    ASSERT_EQ(chmod(drive.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((drive.path() / "ro").c_str(), 0555), 0);
    ui.saveAnswers = {drive.str() + "/ro/log.txt"};
    {
        qvtest::OrdinaryUser user;
        if (!user.Ready())
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        Trigger("taSaveLog");
    }
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], "无法创建文件 C:\\ro\\log.txt.");
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    EXPECT_EQ(w.memoLogs->toPlainText(), QStringLiteral("一行"));
}
