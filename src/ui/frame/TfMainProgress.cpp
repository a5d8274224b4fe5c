/*
 * Shows the progress of analyses and duplicate searches in the status bar and keeps the window
 * responsive meanwhile. The manager's events store the position in RunProgress, ShowProgress turns
 * it into the texts of panels 2 and 3, and StatusBar1DrawPanel reads the same numbers to paint
 * panel 2 as a bar. The handlers call processEvents from inside the running work, so user commands
 * can run in the middle of it.
 */
#include "ui/frame/TfMain.h"

#include "engine/tree/EstimateTotalTime.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "platform/TickCount.h"
#include "ui/frame/StatusBar.h"
#include "ui/logs/LogPage.h"
#include "ui/runs/ProgressText.h"
#include "ui/runs/RunProgress.h"
#include "ui/widgets/WindowColours.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

const QColor kYellow(255, 255, 0);

} // namespace

void TfMain::taCancelExecute(QObject* /*Sender*/)
{
    TWCatalogManager1->Cancel();
}

// The commands are updated before events are processed, so a click handled there meets their new
// state.
void TfMain::TWCatalogManager1StateChange(TObject* /*Sender*/, TTWState State)
{
    StatusBar1->SetPanelText(0, QString::fromStdString(TWCatalogManager1->StateName(State)));
    UpdateRunCommands();
    QApplication::processEvents();
    // A run reports idle just before it ends: look again once control is back in the event loop.
    if (State == stIdle)
        QTimer::singleShot(0, this, [this] { UpdateRunCommands(); });
}

void TfMain::ShowProgress(qv::TimeForm form)
{
    const TRunProgress& progress = *RunProgress;
    StatusBar1->SetPanelText(
        2, QString::fromStdString(qv::ProgressCountText(progress.FProgressPos, progress.FProgressMax)));
    const TDateTime elapsed = qv::NowDateTime() - progress.FProgressStart;
    // Negative counts are raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    const TDateTime total = EstimateTotalTime(static_cast<std::uint32_t>(std::max(progress.FProgressPos, 0)),
                                              static_cast<std::uint32_t>(std::max(progress.FProgressMax, 0)), elapsed);
    StatusBar1->SetPanelText(3, QString::fromStdString(qv::ProgressTimeText(elapsed, total, form)));
}

// Counts each file but refreshes the panels only when more than 250 ms have passed: after 250 ms
// the file is just counted, after 251 the texts are redrawn.
void TfMain::TWCatalogManager1AnalyzeFile(TTWFileNode* /*FileNode*/, bool /*addfileinfo*/, bool /*addImageInfo*/,
                                          bool& /*DoInherit*/)
{
    TRunProgress& progress = *RunProgress;
    try {
        const std::uint32_t t = progress.TickCount();
        // "t > LastProgressTick + 250", wrap-safe.
        if (qv::TicksBetween(progress.LastProgressTick, t) > 250) {
            // The tick and the position are stored before the drawing, so they stand even if
            // ShowProgress throws.
            progress.LastProgressTick = t;
            ++progress.FProgressPos;
            ShowProgress(qv::TimeForm::TwoDigitMinutes);
            // The file may be freed by a command that runs here; nothing below uses it.
            QApplication::processEvents();
        } else {
            ++progress.FProgressPos;
        }
    } catch (...) {
        // A failing status update never stops the analysis.
    }
}

void TfMain::TWCatalogManager1AnalyzeFileError(TTWFileNode* FileNode, bool /*addfileinfo*/, bool /*addImageInfo*/,
                                               const std::exception& E)
{
    // An error without a file node is logged with an empty path.
    pLogs->LogError(E.what(), FileNode ? FileNode->GetFullPath() : std::string());
}

void TfMain::TWCatalogManager1AnalysisWait()
{
    try {
        QApplication::processEvents();
    } catch (...) {
        // A failing event never stops the analysis.
    }
}

void TfMain::TWCatalogManager1DupeProgress(std::int32_t aCurrent, std::int32_t aMax)
{
    TRunProgress& progress = *RunProgress;
    progress.FProgressPos = aCurrent;
    progress.FProgressMax = aMax;
    try {
        // Positions 0, 10, 20 and so on are drawn; those between are only stored.
        if (aCurrent % 10 == 0) {
            ShowProgress(qv::TimeForm::OneDigitMinutes);
            QApplication::processEvents();
        }
    } catch (...) {
        // A failing status update never stops the search.
    }
}

void TfMain::StatusBar1DrawPanel(QPainter& canvas, int panel, int Left, int Top, int Right, int Bottom)
{
    const TRunProgress& progress = *RunProgress;
    if (panel != 2)
        return;
    const QString text = StatusBar1->PanelText(2);
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(StatusBar1->font());
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    // Centres the text: 40 pixels of text in a panel 100 wide start 30 pixels in.
    const int x = Left + (Right - Left - w) / 2;
    const int y = Top + (Bottom - Top - h) / 2;
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    canvas.save();
    canvas.setFont(StatusBar1->font());
    // Paints one side of the bar with the whole text clipped to it, so a letter crossing the split
    // changes colour partway. The end is exclusive: QRect includes both corner points, hence the
    // -1, and 0 to 50 covers pixels 0 to 49.
    auto drawPart = [&](int from, int to, const QColor& fill, const QColor& ink) {
        if (to <= from)
            return;
        const QRect part(QPoint(from, Top), QPoint(to - 1, Bottom - 1));
        canvas.setClipRect(part);
        canvas.fillRect(part, fill);
        canvas.setPen(ink);
        // drawText takes the baseline, not the top, so the ascent is added.
        canvas.drawText(x, y + metrics.ascent(), text);
    };
    // Text without a slash, or a maximum of 0, gets a plain background with no bar.
    if (text.contains('/') && progress.FProgressMax != 0) {
        const int split = qv::ProgressSplit(Left, Right, progress.FProgressPos, progress.FProgressMax);
        drawPart(Left, split, kNavy, kYellow);
        drawPart(split, Right, buttonFace, kNavy);
    } else {
        drawPart(Left, Right, buttonFace, kNavy);
    }
    canvas.restore();
}

void TfMain::StatusBar1Resize()
{
    // The other panels take 20 + 100 + 125 = 245 pixels, so taking off 250 leaves 5 spare; a frame
    // narrower than 250 gives width 0.
    StatusBar1->SetPanelWidth(0, std::max(0, frameGeometry().width() - 250));
}
