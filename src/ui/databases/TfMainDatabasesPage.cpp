#include "ui/frame/TfMain.h"

#include "ui/frame/SlotGuard.h"

#include <QAction>

#include <utility>

// The window's side of the databases page: it makes the page and hands it its commands.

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

    const auto connectCommand = [this](QAction* action, void (TDatabasesPage::*handler)()) {
        connect(action, &QAction::triggered, DatabasesPage,
                [this, handler] { qv::SlotGuard([&] { (DatabasesPage->*handler)(); }); });
    };
    connectCommand(taAddDatabase, &TDatabasesPage::taAddDatabaseExecute);
    connectCommand(taRemDatabase, &TDatabasesPage::taRemDatabaseExecute);
    connectCommand(taApplyDatabase, &TDatabasesPage::taApplyDatabaseExecute);
    connectCommand(taAddFolder, &TDatabasesPage::taAddFolderExecute);
    connectCommand(taRemFolder, &TDatabasesPage::taRemFolderExecute);
    connectCommand(taApplyFolder, &TDatabasesPage::taApplyFolderExecute);
}
