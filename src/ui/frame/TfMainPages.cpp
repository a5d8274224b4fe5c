#include "ui/frame/TfMain.h"

#include "engine/tree/TTWCatalogManager.h"
#include "platform/SetAside.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/StatusBar.h"
#include "ui/logs/LogPage.h"
#include "ui/review/DeletionReport.h"
#include "ui/review/DupeReview.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/runs/TRunCommands.h"
#include "ui/services/SlotGuard.h"
#include "ui/settings/TFormStorage.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

// The window makes each page in its notebook page and hands it the commands it offers.

namespace {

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

// Fills a notebook page with one widget that scrolls where the window is too small for it.
template <class Page> Page* FillScrollingPage(QWidget* notebookPage, const char* name)
{
    auto* view = new QScrollArea(notebookPage);
    view->setObjectName(QString::fromLatin1(name) + QStringLiteral("View"));
    view->setFrameShape(QFrame::NoFrame);
    view->setWidgetResizable(true);
    auto* page = new Page(view);
    page->setObjectName(QString::fromLatin1(name));
    view->setWidget(page);
    auto* layout = new QVBoxLayout(notebookPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return page;
}

} // namespace

void TfMain::BuildDatabasesPage()
{
    TDatabasesPage::FrameHooks hooks;
    hooks.UpdateRunCommands = [this] { UpdateRunCommands(); };
    hooks.ClearDupeList = [this] { DupePage->ClearDupeList(); };
    DatabasesPage = new TDatabasesPage(pgDatabases, *TWCatalogManager1, *FormStorage1, Commands, std::move(hooks));
}

void TfMain::BuildTwinsiftPage()
{
    // The configuration page is made later; the choice is read when a deletion asks for it.
    DupePage = new TDupePage(pgTwinsift, *TWCatalogManager1, *FormStorage1, Commands,
                             [this] { return pConfigure && pConfigure->cbDeleteToRecycle->isChecked(); });
    DupePage->Review().LogEvents = [this](const std::vector<std::string>& texts) {
        if (pLogs)
            pLogs->LogEvents(texts);
    };
    // Shown where the state of the runs shows, which comes back when the note is taken back.
    DupePage->Review().StatusNote = [this](const std::string& text) {
        StatusBar1->SetPanelText(
            0, QString::fromStdString(text.empty() ? TWCatalogManager1->StateName(TWCatalogManager1->State) : text));
    };
}

void TfMain::BuildLogPage()
{
    pLogs = FillPage<LogPage>(pgLogs, "pLogs");
    // A refresh puts back what a stopped deletion had set aside; one beside its taken name is named.
    qv::SetPutBackReport([this](const std::string& hostPath) {
        if (pLogs)
            pLogs->LogEvent(PutBackBesideText(hostPath));
    });
    connect(Commands.taSaveLog, &QAction::triggered, this,
            [this] { qv::SlotGuard([this] { pLogs->taSaveLogExecute(Commands.taSaveLog); }); });
}

void TfMain::BuildConfigurePage()
{
    pConfigure = FillScrollingPage<ConfigurePage>(pgConfigure, "pConfigure");
    pConfigure->BindSettings(*FormStorage1);
}

void TfMain::BuildRunCommands()
{
    TRunCommands::FrameHooks hooks;
    hooks.EnablePageActions = [this](bool enabled) { EnablePageActions(enabled); };
    hooks.SetStatusText = [this](int panel, const QString& text) { StatusBar1->SetPanelText(panel, text); };
    RunCommands =
        new TRunCommands(this, {*TWCatalogManager1, *DatabasesPage, *DupePage, *pConfigure, *pLogs, *RunProgress},
                         Commands, std::move(hooks));
}
