/*
 * Runs the refresh and analysis commands over the databases. A handler first gives up if a run is
 * active or, for the forced commands, if ForcedRunRow yields neither a database nor a folder. It
 * then calls BeginBusy and hands its work and its closing step to WithClosingSteps; the closing
 * step ends in EndBusy. An analysis refreshes first, starts the shared progress with the resulting
 * file count, analyses, saves, and rebuilds the tree last.
 */
#include "ui/runs/TRunCommands.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"
#include "ui/commands/TCommands.h"
#include "ui/logs/LogPage.h"
#include "ui/runs/ClosingSteps.h"
#include "ui/runs/RunProgress.h"
#include "ui/services/AppMessageDlg.h"
#include "ui/services/WaitCursor.h"

#include <QAction>
#include <QString>

#include <utility>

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

// Parts holds references, so the manager, pages and progress passed in must outlive this object;
// the hooks are moved in and kept.
TRunCommands::TRunCommands(QObject* parent, const Parts& parts, const TCommands& commands, FrameHooks hooks)
    : QObject(parent), m_parts(parts), m_hooks(std::move(hooks))
{
    ConnectCommand(commands.taRefreshDatabases, this, [this] { taRefreshDatabasesExecute(); });
    ConnectCommand(commands.taForceRefresh, this, [this] { taForceRefreshExecute(); });
    ConnectCommand(commands.taAnalyzeAll, this, [this] { taAnalyzeAllExecute(); });
    ConnectCommand(commands.taForceAnalyze, this, [this] { taForceAnalyzeExecute(); });
    ConnectCommand(commands.taDoScan, this, [this] { taDoScanExecute(); });
}

bool TRunCommands::IsOpen(const TTWCatalog* catalog) const
{
    // A null catalog, as from a folder with no database, counts as not open.
    return catalog && m_parts.manager.Catalogs.IndexOf(catalog) >= 0;
}

void TRunCommands::SaveForcedDatabase(TTWCatalog* catalog)
{
    // Only a file that cannot be created is handled here. Another exception passes to the caller
    // and skips the count update and tree refresh that follow the save.
    try {
        catalog->SaveToFile(catalog->FileName);
    } catch (const qv::EFCreateError& e) {
        // The results stay in memory for the next save; the log tells why this one failed.
        m_parts.logs.LogError(e.what(), catalog->FileName);
    }
}

TDatabasesPage::DatabaseRow TRunCommands::ForcedRunRow(const char* withoutRow)
{
    if (m_parts.manager.Runs().Running())
        return {};
    const TDatabasesPage::DatabaseRow row = m_parts.databases.FocusedDatabaseRow();
    // The message depends on Focused, but the callers test Catalog and Root. A focused row with
    // neither therefore ends the command without a message.
    if (!row.Focused)
        AppMessageDlg(withoutRow, qv::MsgDlgType::Error, qv::mbOK, 0);
    return row;
}

void TRunCommands::BeginBusy()
{
    qv::StartWait();
    m_hooks.EnablePageActions(false);
}

void TRunCommands::EndBusy()
{
    // Undoes BeginBusy in reverse order, so the two must be called in pairs.
    m_hooks.EnablePageActions(true);
    qv::StopWait();
    qv::Services().Beep();
}

void TRunCommands::taRefreshDatabasesExecute()
{
    if (m_parts.manager.Runs().Running())
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            m_parts.manager.RefreshAll();
            m_parts.databases.RefreshDatabaseTree();
        },
        [&] { EndBusy(); });
}

void TRunCommands::taForceRefreshExecute()
{
    const TDatabasesPage::DatabaseRow row = ForcedRunRow(kRefreshWithoutRow);
    if (!row.Catalog && !row.Root)
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            // The database wins if the row carries both; Root is used only when Catalog is null.
            if (row.Catalog)
                row.Catalog->Refresh(true);
            else
                row.Root->Refresh(true);
            m_parts.manager.UpdateCounts();
            m_parts.databases.RefreshDatabaseTree();
        },
        [&] { EndBusy(); });
}

void TRunCommands::taAnalyzeAllExecute()
{
    TTWCatalogManager& manager = m_parts.manager;
    if (manager.Runs().Running())
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            m_parts.logs.LogEvent(kAnalyzeAllStarts);
            manager.RefreshAll();
            // The counts must be brought up to date before Start, which takes Counts.Files as the
            // progress maximum: 120 files make a bar that ends at 120.
            manager.UpdateCounts();
            m_parts.progress.Start(manager.Counts.Files);
            // A request left from an earlier run must be cleared, as CloseAnalysis chooses its log
            // line by it.
            manager.Cancelled = false;
            manager.AnalyzeAll(true, true);
            // The name is appended directly, so HomeDir must already end with a separator. The
            // cancel request is not tested here: a cancelled run that returns normally is saved
            // too.
            manager.SaveToFile(gWorldGlobal::HomeDir + "default.twc");
            m_parts.databases.RefreshDatabaseTree();
        },
        [&] { CloseAnalysis(kAnalyzeAllEnds); });
}

void TRunCommands::taForceAnalyzeExecute()
{
    const TDatabasesPage::DatabaseRow row = ForcedRunRow(kAnalyzeWithoutRow);
    if (!row.Catalog && !row.Root)
        return;
    BeginBusy();
    WithClosingSteps(
        [&] {
            m_parts.logs.LogEvent(kForceAnalyzeStarts);
            m_parts.manager.Cancelled = false;
            // The engine refuses to free databases and folders while they run, and nothing runs
            // between the steps, so the row's objects live until the end; the save still checks.
            TTWCatalog* catalog = row.Catalog ? row.Catalog : row.Root->Catalog;
            if (row.Catalog) {
                row.Catalog->Refresh(true);
                m_parts.progress.Start(row.Catalog->Counts.Files);
                row.Catalog->Analyze(true, true, true);
            } else {
                row.Root->Refresh(true);
                // The folder's database may be null, hence the test. Its counts are updated before
                // the folder's file count becomes the progress maximum.
                if (catalog)
                    catalog->UpdateCounts();
                m_parts.progress.Start(row.Root->Counts.Files);
                row.Root->Analyze(true, true, true);
            }
            // The pointer is looked up in the manager's list before SaveForcedDatabase reads the
            // file name through it.
            if (IsOpen(catalog))
                SaveForcedDatabase(catalog);
            m_parts.manager.UpdateCounts();
            m_parts.databases.RefreshDatabaseTree();
        },
        [&] { CloseAnalysis(kForceAnalyzeEnds); });
}

void TRunCommands::ClearProgressPanels()
{
    m_hooks.SetStatusText(2, QString());
    m_hooks.SetStatusText(3, QString());
}

// Serves as the closing step of both analysis commands; a pending cancel request replaces the
// given end line.
void TRunCommands::CloseAnalysis(const char* endLine)
{
    ClearProgressPanels();
    // The run clears the cancel request when it starts: one left now came during it.
    m_parts.logs.LogEvent(m_parts.manager.GetCancelled() ? kAnalysisCancelled : endLine);
    EndBusy();
}
