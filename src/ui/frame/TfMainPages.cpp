#include "ui/frame/TfMain.h"

#include "engine/tree/TTWCatalogManager.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/StatusBar.h"
#include "ui/logs/LogPage.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/runs/TRunCommands.h"
#include "ui/services/SlotGuard.h"
#include "ui/settings/TFormStorage.h"

#include <QAction>
#include <QCheckBox>
#include <QVBoxLayout>

#include <utility>

// The window makes each page in its notebook page and hands it the commands it offers.

namespace {

// Runs the page's handler when the command triggers, through SlotGuard.
void ConnectCommand(TDatabasesPage* page, QAction* action, void (TDatabasesPage::*handler)())
{
    QObject::connect(action, &QAction::triggered, page,
                     [page, handler] { qv::SlotGuard([page, handler] { (page->*handler)(); }); });
}

// Fills a notebook page with one widget.
template <class Page> Page* FillPage(QWidget* notebookPage, const char* name)
{
    auto* page = new Page(notebookPage);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(notebookPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

} // namespace

void TfMain::BuildDatabasesPage()
{
    TDatabasesPage::Commands commands;
    commands.taAddDatabase = taAddDatabase;
    commands.taRemDatabase = taRemDatabase;
    commands.taApplyDatabase = taApplyDatabase;
    commands.taAddFolder = taAddFolder;
    commands.taRemFolder = taRemFolder;
    commands.taApplyFolder = taApplyFolder;
    commands.taRefreshDatabases = taRefreshDatabases;
    commands.taAnalyzeAll = taAnalyzeAll;
    commands.taForceRefresh = taForceRefresh;
    commands.taForceAnalyze = taForceAnalyze;
    TDatabasesPage::FrameHooks hooks;
    hooks.UpdateRunCommands = [this] { UpdateRunCommands(); };
    hooks.ClearDupeList = [this] { DupePage->ClearDupeList(); };
    DatabasesPage = new TDatabasesPage(pgDatabases, *TWCatalogManager1, *FormStorage1, commands, std::move(hooks));

    ConnectCommand(DatabasesPage, taAddDatabase, &TDatabasesPage::taAddDatabaseExecute);
    ConnectCommand(DatabasesPage, taRemDatabase, &TDatabasesPage::taRemDatabaseExecute);
    ConnectCommand(DatabasesPage, taApplyDatabase, &TDatabasesPage::taApplyDatabaseExecute);
    ConnectCommand(DatabasesPage, taAddFolder, &TDatabasesPage::taAddFolderExecute);
    ConnectCommand(DatabasesPage, taRemFolder, &TDatabasesPage::taRemFolderExecute);
    ConnectCommand(DatabasesPage, taApplyFolder, &TDatabasesPage::taApplyFolderExecute);
}

void TfMain::BuildTwinsiftPage()
{
    TDupePage::Commands commands;
    commands.taAnalyzeAll = taAnalyzeAll;
    commands.taDoScan = taDoScan;
    commands.taTWMarkDelete = taTWMarkDelete;
    commands.taTWDelete = taTWDelete;
    commands.taTWMarkAsSpam = taTWMarkAsSpam;
    commands.taTWMarkNotDupe = taTWMarkNotDupe;
    commands.taTWCopyFile = taTWCopyFile;
    commands.taTWMoveRenameFile = taTWMoveRenameFile;
    commands.taTWRemoveFromList = taTWRemoveFromList;
    commands.taTWDeleteMarked = taTWDeleteMarked;
    commands.taTWViewFullSize = taTWViewFullSize;
    commands.taTWViewSideBySide = taTWViewSideBySide;
    // The configuration page is made later; the choice is read when a deletion asks for it.
    DupePage = new TDupePage(pgTwinsift, *TWCatalogManager1, *FormStorage1, commands,
                             [this] { return pConfigure && pConfigure->cbDeleteToRecycle->isChecked(); });
}

void TfMain::BuildLogPage()
{
    pLogs = FillPage<LogPage>(pgLogs, "pLogs");
    connect(taSaveLog, &QAction::triggered, this,
            [this] { qv::SlotGuard([this] { pLogs->taSaveLogExecute(taSaveLog); }); });
}

void TfMain::BuildConfigurePage()
{
    pConfigure = FillPage<ConfigurePage>(pgConfigure, "pConfigure");
    pConfigure->BindSettings(*FormStorage1);
}

void TfMain::BuildRunCommands()
{
    TRunCommands::Commands commands;
    commands.taRefreshDatabases = taRefreshDatabases;
    commands.taForceRefresh = taForceRefresh;
    commands.taAnalyzeAll = taAnalyzeAll;
    commands.taForceAnalyze = taForceAnalyze;
    commands.taDoScan = taDoScan;
    TRunCommands::FrameHooks hooks;
    hooks.EnablePageActions = [this](bool enabled) { EnablePageActions(enabled); };
    hooks.SetStatusText = [this](int panel, const QString& text) { StatusBar1->SetPanelText(panel, text); };
    RunCommands =
        new TRunCommands(this, {*TWCatalogManager1, *DatabasesPage, *DupePage, *pConfigure, *pLogs, *RunProgress},
                         commands, std::move(hooks));
}
