/*
 * Drives the main window through its actions and checks what a user would see: the current page,
 * the visible menus, which commands are checked or enabled, and the layout at the smallest size.
 * Each test calls Open() first, because its window comes from there, and switches pages by firing
 * actions by object name. Menu lists are compared whole, so one menu too many fails like one too
 * few.
 */
#include "ui/util/WindowFixture.h"

#include "ui/configure/ConfigurePage.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/RangeSpinEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using qvtest::WindowFixture;

struct PageCase
{
    const char* command;
    const char* page;
    // Compared for equality with the result of VisibleMenus, so each row names File1, View1 and
    // Help1 too, in that function's order.
    std::vector<const char*> shownMenus; // of the three page menus
};

std::vector<std::string> VisibleMenus(TfMain& w)
{
    std::vector<std::string> shown;
    // This order becomes the order of the result, which the expected vectors rely on. Each name
    // must belong to a menu of the window, since the found pointer is used at once.
    for (QMenu* menu : {w.findChild<QMenu*>("File1"), w.findChild<QMenu*>("View1"), w.findChild<QMenu*>("Databases1"),
                        w.findChild<QMenu*>("Twinsift1"), w.findChild<QMenu*>("Logs1"), w.findChild<QMenu*>("Help1")})
        if (menu->menuAction()->isVisible())
            shown.push_back(menu->objectName().toStdString());
    return shown;
}

TEST_F(WindowFixture, FirstStartOpensOnTheDatabasesPage)
{
    TfMain& w = Open();
    EXPECT_EQ(w.findChild<QStackedWidget*>("NotebookMain")->currentWidget()->objectName(), "Databases");
    EXPECT_TRUE(Action("taDatabases")->isChecked());
    EXPECT_FALSE(Action("taCompare")->isChecked());
    EXPECT_EQ(VisibleMenus(w), (std::vector<std::string>{"File1", "View1", "Databases1", "Help1"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(WindowFixture, PageCommandsSwitchPageMenusAndToolbar)
{
    // The window opens on Databases, so that page comes fourth, where reaching it is a real
    // change. Configure comes after Logs and again after Databases, to show that either page's
    // menu goes away and none takes its place.
    const PageCase cases[] = {
        {"taCompare", "Twinsift", {"File1", "View1", "Twinsift1", "Help1"}},
        {"taLogs", "Logs", {"File1", "View1", "Logs1", "Help1"}},
        {"taConfigure", "Configure", {"File1", "View1", "Help1"}},
        {"taDatabases", "Databases", {"File1", "View1", "Databases1", "Help1"}},
        {"taConfigure", "Configure", {"File1", "View1", "Help1"}},
    };
    TfMain& w = Open();
    const std::pair<const char*, const char*> buttons[] = {{"tbbSearch", "taCompare"},
                                                           {"tbbDatabases", "taDatabases"},
                                                           {"tbbLogs", "taLogs"},
                                                           {"tbbconfig", "taConfigure"}};
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.command);
        Trigger(c.command);
        EXPECT_EQ(w.findChild<QStackedWidget*>("NotebookMain")->currentWidget()->objectName(), c.page);
        std::vector<std::string> expected(c.shownMenus.begin(), c.shownMenus.end());
        EXPECT_EQ(VisibleMenus(w), expected);
        for (const auto& [button, command] : buttons) {
            // Compared as std::string, since == on two const char* would compare addresses. One
            // pair of the four matches per step: after taLogs, only taLogs and tbbLogs may be
            // checked.
            const bool current = std::string(command) == c.command;
            EXPECT_EQ(Action(command)->isChecked(), current) << command;
            EXPECT_EQ(w.findChild<QToolButton*>(button)->isChecked(), current) << button;
        }
    }
}

TEST_F(WindowFixture, EnablePageActionsTurnsOnlyThePageCommands)
{
    TfMain& w = Open();
    w.EnablePageActions(false);
    for (const char* name : {"taDatabases", "taCompare", "taConfigure", "taLogs"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    for (const char* name : {"taCancel", "taExit", "taAbout", "taSaveLog", "taTWMarkDelete", "taDoScan"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    EXPECT_FALSE(w.findChild<QToolButton*>("tbbSearch")->isEnabled());
    w.EnablePageActions(true);
    for (const char* name : {"taDatabases", "taCompare", "taConfigure", "taLogs"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
}

// In the smallest window, beside the assistant, every option of the configuration page can be
// scrolled into view, and the log keeps its header and some of its lines in sight.
TEST_F(WindowFixture, EveryOptionCanBeReachedInTheSmallestWindow)
{
    TfMain& w = Open();
    ASSERT_TRUE(w.findChild<QDockWidget*>("ToolWinAssistant")->isVisible());
    w.resize(w.minimumSize());
    Trigger("taConfigure");
    QApplication::processEvents();
    // The checks below mean something only at this size, so a window that grew while the page was
    // laid out ends the test here.
    ASSERT_EQ(w.size(), QSize(592, 400));
    auto* page = w.findChild<ConfigurePage*>();
    ASSERT_NE(page, nullptr);
    // QScrollArea puts its widget inside a viewport, so the area is the page's grandparent, not
    // its parent.
    auto* view = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible()) << "the page is higher than the room beside the assistant";
    std::vector<QWidget*> options = {static_cast<QWidget*>(page->cbDeleteToRecycle),
                                     page->seFuzzFactor,
                                     page->seImageRatio,
                                     page->cbBaseIsParent,
                                     page->cbCheckRatio,
                                     page->cbCheckSet,
                                     page->cbMarkIfCRC};
    for (RadioGroup* group : {page->rgListCreationOptions, page->rgScanFor})
        for (int i = 0; i < 3; ++i)
            options.push_back(group->Button(i));
    for (QWidget* option : options) {
        // Check boxes and radio buttons are traced by their text; a spin edit has none, so its
        // object name serves.
        const std::string name = qobject_cast<QAbstractButton*>(option)
                                     ? qobject_cast<QAbstractButton*>(option)->text().toStdString()
                                     : option->objectName().toStdString();
        SCOPED_TRACE(name);
        // Zero margins scroll just far enough to show the option. visibleRegion leaves out
        // whatever an ancestor clips, so equality with the full rectangle means no edge is cut
        // off.
        view->ensureWidgetVisible(option, 0, 0);
        QApplication::processEvents();
        EXPECT_EQ(option->visibleRegion(), QRegion(option->rect()));
    }
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    Trigger("taLogs");
    QApplication::processEvents();
    auto* log = w.findChild<QPlainTextEdit*>("memoLogs");
    EXPECT_GE(log->visibleRegion().boundingRect().height(), 3 * log->fontMetrics().lineSpacing());
}

} // namespace
