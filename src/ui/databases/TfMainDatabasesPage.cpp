/*
 * Creates the databases page object and wires six database and folder commands to its handlers.
 * The page receives references to the catalog manager and form storage plus two callbacks into the
 * window, so control runs both ways: a triggered command enters the page, and the page calls back
 * through the hooks.
 */
#include "ui/frame/TfMain.h"

#include "ui/frame/SlotGuard.h"

#include <QAction>

#include <utility>

// The window's side of the databases page: it makes the page and hands it its commands.

namespace {

// Runs the page's handler when the command triggers, through SlotGuard.
void ConnectCommand(TDatabasesPage* page, QAction* action, void (TDatabasesPage::*handler)())
{
    // The page is the context object, so Qt drops the connection when the page is destroyed and
    // the captured pointer is not used after that.
    QObject::connect(action, &QAction::triggered, page,
                     [page, handler] { qv::SlotGuard([page, handler] { (page->*handler)(); }); });
}

} // namespace

// The manager, the form storage and the actions must exist before this runs, because the first two
// are dereferenced here.
void TfMain::BuildDatabasesPage()
{
    TDatabasesPage::Commands commands;
    commands.taAddDatabase = taAddDatabase;
    commands.taRemDatabase = taRemDatabase;
    commands.taApplyDatabase = taApplyDatabase;
    commands.taAddFolder = taAddFolder;
    commands.taRemFolder = taRemFolder;
    commands.taApplyFolder = taApplyFolder;
    commands.taAnalyzeAll = taAnalyzeAll;
    commands.taForceRefresh = taForceRefresh;
    commands.taForceAnalyze = taForceAnalyze;
    TDatabasesPage::FrameHooks hooks;
    hooks.UpdateRunCommands = [this] { UpdateRunCommands(); };
    hooks.ClearDupeList = [this] { ClearDupeList(); };
    DatabasesPage = new TDatabasesPage(pgDatabases, *TWCatalogManager1, *FormStorage1, commands, std::move(hooks));

    ConnectCommand(DatabasesPage, taAddDatabase, &TDatabasesPage::taAddDatabaseExecute);
    ConnectCommand(DatabasesPage, taRemDatabase, &TDatabasesPage::taRemDatabaseExecute);
    ConnectCommand(DatabasesPage, taApplyDatabase, &TDatabasesPage::taApplyDatabaseExecute);
    ConnectCommand(DatabasesPage, taAddFolder, &TDatabasesPage::taAddFolderExecute);
    ConnectCommand(DatabasesPage, taRemFolder, &TDatabasesPage::taRemFolderExecute);
    ConnectCommand(DatabasesPage, taApplyFolder, &TDatabasesPage::taApplyFolderExecute);
}
