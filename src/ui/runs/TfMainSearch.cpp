#include "ui/frame/TfMain.h"

#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "ui/frame/StatusBar.h"
#include "ui/logs/LogLines.h"
#include "ui/logs/LogPage.h"
#include "ui/review/DupeReview.h"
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

void TfMain::taDoScanExecute(QObject* /*Sender*/)
{
    TTWCatalogManager& manager = *TWCatalogManager1;
    // A second search cannot run inside the first; the command is disabled then, and a trigger
    // already on its way is let go here.
    if (manager.Runs().Running())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    EnablePageActions(false);
    std::int32_t groupCount = 0;
    std::int32_t dupeCount = 0;
    std::int32_t markedCount = 0;
    TDateTime elapsed = 0;
    std::exception_ptr failure;
    try {
        pLogs->LogEvent(kSearchStarts);
        ClearDupeList();
        CopyPageToManager(pConfigure->Values(), manager);
        StartProgress(manager.Counts.Analyzed);
        manager.FindDupes(groupCount, dupeCount, markedCount, elapsed);
    } catch (...) {
        failure = std::current_exception();
    }
    EnablePageActions(true);
    QApplication::restoreOverrideCursor();
    // The list focused its first row without showing it.
    DupeReview->ShowFocusedIfUnshown();
    StatusBar1->SetPanelText(2, QString());
    StatusBar1->SetPanelText(3, QString());
    const std::string summary = SearchSummaryText(groupCount, dupeCount, elapsed, markedCount);
    pLogs->LogLine(qv::SummaryRule());
    // The log holds lines; the summary's line breaks start new ones.
    std::string_view rest = summary;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2))
        pLogs->LogLine(std::string(rest.substr(0, end)));
    pLogs->LogLine(std::string(rest));
    pLogs->LogLine(qv::SummaryRule());
    pLogs->LogEvent(kSearchEnds);
    qv::Services().Beep();
    AppMessageDlg(summary, qv::MsgDlgType::Information, qv::mbOK, 0);
    if (failure)
        std::rethrow_exception(failure);
}
