/*
 * Gives the main window its refresh and analysis commands and the menu that offers them. The
 * forced commands get their target from ForcedRunRow, while the others work through the whole
 * manager. The work runs between BeginBusy and EndBusy, with WithClosingSteps given both the work
 * and the closing step. Analyses also reset the window's progress fields through StartProgress and
 * finish in CloseAnalysis, which empties the progress panels and logs the outcome.
 */
#include "ui/frame/TfMain.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"
#include "ui/frame/StatusBar.h"
#include "ui/frame/WaitCursor.h"
#include "ui/logs/LogPage.h"
#include "ui/runs/ClosingSteps.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QMenu>
#include <QToolButton>

// Refresh and analysis commands of the databases page.

namespace {

const char* const kAnalyzeAllStarts = " - 启动分析全部文件   ";
const char* const kAnalyzeAllEnds = " - 全部文件分析完成。  ";
const char* const kForceAnalyzeStarts = " - 启动强制分析         ";
const char* const kForceAnalyzeEnds = " - 强制分析完成          ";
const char* const kAnalysisCancelled = " - 分析已取消。";
const char* const kRefreshWithoutRow = "请选择一个文件夹再更新。          ";
const char* const kAnalyzeWithoutRow = "请选择一个文件夹再分析            ";

} // namespace

bool TfMain::IsOpen(const TTWCatalog* catalog) const
{
    // Null is ruled out first, so a folder that belongs to no database simply leads to no save.
    return catalog && TWCatalogManager1->Catalogs.IndexOf(catalog) >= 0;
}

void TfMain::SaveForcedDatabase(TTWCatalog* catalog)
{
    // Failure to create the file is logged and the command goes on to its remaining steps;
    // exceptions of other types leave this function.
    try {
        catalog->SaveToFile(catalog->FileName);
    } catch (const qv::EFCreateError& e) {
        // The results stay in memory for the next save; the log tells why this one failed.
        pLogs->LogError(e.what(), catalog->FileName);
    }
}

TDatabasesPage::DatabaseRow TfMain::ForcedRunRow(const char* withoutRow)
{
    // During a run the empty row makes the caller return at once, and no message appears.
    if (TWCatalogManager1->Runs().Running())
        return {};
    const TDatabasesPage::DatabaseRow row = DatabasesPage->FocusedDatabaseRow();
    if (!row.Focused)
        AppMessageDlg(withoutRow, qv::MsgDlgType::Error, qv::mbOK, 0);
    return row;
}

void TfMain::BeginBusy()
{
    // The wait cursor goes up before the commands are disabled, and EndBusy takes both back in the
    // opposite order.
    qv::StartWait();
    EnablePageActions(false);
}

void TfMain::EndBusy()
{
    EnablePageActions(true);
    qv::StopWait();
    qv::Services().Beep();
}

void TfMain::taRefreshDatabasesExecute(QObject* /*Sender*/)
{
    if (TWCatalogManager1->Runs().Running())
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            TWCatalogManager1->RefreshAll();
            DatabasesPage->RefreshDatabaseTree();
        },
        [&] { EndBusy(); });
}

void TfMain::taForceRefreshExecute(QObject* /*Sender*/)
{
    const TDatabasesPage::DatabaseRow row = ForcedRunRow(kRefreshWithoutRow);
    // Either pointer is enough to go on. Both are null when a run is active, and may be when no
    // row is focused.
    if (!row.Catalog && !row.Root)
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            if (row.Catalog)
                row.Catalog->Refresh(true);
            else
                row.Root->Refresh(true);
            TWCatalogManager1->UpdateCounts();
            DatabasesPage->RefreshDatabaseTree();
        },
        [&] { EndBusy(); });
}

void TfMain::taAnalyzeAllExecute(QObject* /*Sender*/)
{
    TTWCatalogManager& manager = *TWCatalogManager1;
    if (manager.Runs().Running())
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            pLogs->LogEvent(kAnalyzeAllStarts);
            manager.RefreshAll();
            manager.UpdateCounts();
            // Must follow UpdateCounts and precede AnalyzeAll: it reads the fresh file count and
            // sets the start time for the run.
            StartProgress(manager.Counts.Files);
            // Without this, a leftover request would make CloseAnalysis log a finished run as
            // cancelled.
            manager.Cancelled = false;
            manager.AnalyzeAll(true, true);
            // HomeDir and the name are joined as they stand, so HomeDir has to end with a
            // separator.
            manager.SaveToFile(gWorldGlobal::HomeDir + "default.twc");
            DatabasesPage->RefreshDatabaseTree();
        },
        [&] { CloseAnalysis(kAnalyzeAllEnds); });
}

void TfMain::taForceAnalyzeExecute(QObject* /*Sender*/)
{
    const TDatabasesPage::DatabaseRow row = ForcedRunRow(kAnalyzeWithoutRow);
    if (!row.Catalog && !row.Root)
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            pLogs->LogEvent(kForceAnalyzeStarts);
            TWCatalogManager1->Cancelled = false;
            // The engine refuses to free databases and folders while they run, and nothing runs
            // between the steps, so the row's objects live until the end; the save still checks.
            TTWCatalog* catalog = row.Catalog ? row.Catalog : row.Root->Catalog;
            // Both branches refresh before reading Counts.Files, so that the maximum reflects the
            // files found by the refresh and not the earlier number.
            if (row.Catalog) {
                row.Catalog->Refresh(true);
                StartProgress(row.Catalog->Counts.Files);
                row.Catalog->Analyze(true, true, true);
            } else {
                row.Root->Refresh(true);
                // Only the folder branch asks its database to recount, and only if it has one; the
                // folder's own count is read afterwards.
                if (catalog)
                    catalog->UpdateCounts();
                StartProgress(row.Root->Counts.Files);
                row.Root->Analyze(true, true, true);
            }
            // If the database is no longer in the manager's list, the save is skipped but the
            // counts and tree are still updated.
            if (IsOpen(catalog))
                SaveForcedDatabase(catalog);
            TWCatalogManager1->UpdateCounts();
            DatabasesPage->RefreshDatabaseTree();
        },
        [&] { CloseAnalysis(kForceAnalyzeEnds); });
}

// Position, maximum and start time are reset together, so a new run does not show the position or
// elapsed time of the one before.
void TfMain::StartProgress(std::int32_t max)
{
    FProgressPos = 0;
    FProgressMax = max;
    FProgressStart = qv::NowDateTime();
}

void TfMain::CloseAnalysis(const char* endLine)
{
    StatusBar1->SetPanelText(2, QString());
    StatusBar1->SetPanelText(3, QString());
    // The run clears the cancel request when it starts: one left now came during it.
    pLogs->LogEvent(TWCatalogManager1->GetCancelled() ? kAnalysisCancelled : endLine);
    EndBusy();
}

// The actions and the split button must exist before this is called: the actions go into the menu
// as they are, and the button is looked up by its object name.
void TfMain::BuildRunButtons()
{
    // The window is the menu's parent and deletes it; the button below only refers to it.
    pmDatabasesAnalyze = new QMenu(this);
    pmDatabasesAnalyze->setObjectName(QStringLiteral("pmDatabasesAnalyze"));
    // The menu shares these action objects, so disabling a command elsewhere also greys its entry
    // here.
    pmDatabasesAnalyze->addActions({taRefreshDatabases, taForceRefresh});
    pmDatabasesAnalyze->addSeparator();
    pmDatabasesAnalyze->addActions({taAnalyzeAll, taForceAnalyze});
    // The databases page runs its split button's own part; the drop-down part is this menu.
    if (auto* split = findChild<QToolButton*>(QStringLiteral("tbbRefreshDatabases"))) {
        // If no such button is found, the menu is still built but attached to nothing.
        split->setMenu(pmDatabasesAnalyze);
        split->setPopupMode(QToolButton::MenuButtonPopup);
    }
}
