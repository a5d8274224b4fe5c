#include "ui/frame/TfMain.h"

#include "platform/HostPath.h"
#include "platform/StreamErrors.h"
#include "support/gWorldGlobal.h"
#include "ui/assistant/ApplicationHints.h"
#include "ui/assistant/AssistantPane.h"
#include "ui/assistant/LogFile.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>

// Assistant pane, hints and log saving.

void TfMain::BuildAssistantPane()
{
    ToolWinAssistant = new ToolWindowAssistant(this);
    htmlAssistant = ToolWinAssistant->Pane()->htmlAssistant;
    addDockWidget(Qt::BottomDockWidgetArea, ToolWinAssistant);
    // Hidden until FormShow applies the stored state of the command.
    ToolWinAssistant->hide();
    connect(ToolWinAssistant, &ToolWindowAssistant::closed, this, [this] { ToolWinAssistantClose(ToolWinAssistant); });
    // The window's own menu of docks shows and hides the pane too: the command follows it.
    connect(ToolWinAssistant->toggleViewAction(), &QAction::triggered, this,
            [this](bool shown) { taAssistant->setChecked(shown); });
    connect(ToolWinAssistant->Pane(), &AssistantPane::resized, this,
            [this] { ToolWinAssistantResize(ToolWinAssistant); });

    LogSaver.filter = "Logs (*.txt)|*.txt|All Files (*.*)|*.*";
    LogSaver.defaultExt = "txt";
}

void TfMain::LoadAssistantPage()
{
    htmlAssistant->setHtml(ReadAssistantPage(gWorldGlobal::ExeDir));
}

// Qt has flipped the command's check mark before a user's trigger arrives, so both the user's
// trigger and the start-up call only apply the command's state.
void TfMain::taAssistantExecute(QObject* /*Sender*/)
{
    ToolWinAssistant->setVisible(taAssistant->isChecked());
}

void TfMain::taShowHintsExecute(QObject* /*Sender*/)
{
    ApplicationHints::Instance().SetShowHint(taShowHints->isChecked());
}

void TfMain::ToolWinAssistantClose(QObject* /*Sender*/)
{
    taAssistant->setChecked(false);
}

void TfMain::ToolWinAssistantResize(QObject* /*Sender*/)
{
    const QWidget* client = ToolWinAssistant->Pane();
    htmlAssistant->resize(client->width() - htmlAssistant->x() - 4, client->height() - htmlAssistant->y() - 4);
}

void TfMain::taSaveLogExecute(QObject* /*Sender*/)
{
    const std::optional<std::string> chosen = qv::Services().SaveFileName(LogSaver);
    if (!chosen)
        return;
    const std::string hostPath = WithDefaultExtension(QString::fromStdString(*chosen), "txt").toStdString();
    const std::optional<std::string> drivePath = qv::ToDrivePath(hostPath);
    if (!drivePath)
        throw qv::EFCreateError::ForFile(hostPath);

    QStringList lines;
    if (!memoLogs->document()->isEmpty())
        for (QTextBlock block = memoLogs->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
    WriteLogFile(*drivePath, lines);
}
