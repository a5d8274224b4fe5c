#include "ui/util/WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using qvtest::WindowFixture;

struct PageCase
{
    const char* command;
    const char* page;
    std::vector<const char*> shownMenus; // of the three page menus
};

std::vector<std::string> VisibleMenus(TfMain& w)
{
    std::vector<std::string> shown;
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

} // namespace
