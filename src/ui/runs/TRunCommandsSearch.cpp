#include "ui/runs/TRunCommands.h"

#include "engine/tree/TTWCatalogManager.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "ui/logs/LogLines.h"
#include "ui/logs/LogPage.h"
#include "ui/review/DupeReview.h"
#include "ui/review/TDupePage.h"
#include "ui/runs/RunProgress.h"
#include "ui/runs/SearchSummary.h"
#include "ui/services/AppMessageDlg.h"

#include <QApplication>
#include <QCursor>

#include <exception>
#include <string_view>

// The duplicate search command.

namespace {

const char* const kSearchStarts = " - 启动开始查找    ";
const char* const kSearchEnds = " - 查找图片完成     ";

} // namespace

void TRunCommands::taDoScanExecute()
{
    TTWCatalogManager& manager = m_parts.manager;
    // A second search cannot run inside the first; the command is disabled then, and a trigger
    // already on its way is let go here.
    if (manager.Runs().Running())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_hooks.EnablePageActions(false);
    std::int32_t groupCount = 0;
    std::int32_t dupeCount = 0;
    std::int32_t markedCount = 0;
    TDateTime elapsed = 0;
    std::exception_ptr failure;
    try {
        m_parts.logs.LogEvent(kSearchStarts);
        m_parts.dupes.ClearDupeList();
        CopyPageToManager(m_parts.configure.Values(), manager);
        m_parts.progress.Start(manager.Counts.Analyzed);
        manager.FindDupes(groupCount, dupeCount, markedCount, elapsed);
    } catch (...) {
        failure = std::current_exception();
    }
    m_hooks.EnablePageActions(true);
    QApplication::restoreOverrideCursor();
    // The list focused its first row without showing it.
    m_parts.dupes.Review().ShowFocusedIfUnshown();
    ClearProgressPanels();
    const std::string summary = SearchSummaryText(groupCount, dupeCount, elapsed, markedCount);
    m_parts.logs.LogLine(qv::SummaryRule());
    // The log holds lines; the summary's line breaks start new ones.
    std::string_view rest = summary;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2))
        m_parts.logs.LogLine(std::string(rest.substr(0, end)));
    m_parts.logs.LogLine(std::string(rest));
    m_parts.logs.LogLine(qv::SummaryRule());
    m_parts.logs.LogEvent(kSearchEnds);
    qv::Services().Beep();
    AppMessageDlg(summary, qv::MsgDlgType::Information, qv::mbOK, 0);
    if (failure)
        std::rethrow_exception(failure);
}
