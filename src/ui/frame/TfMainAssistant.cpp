#include "ui/frame/TfMain.h"

#include "support/gWorldGlobal.h"
#include "ui/assistant/ApplicationHints.h"
#include "ui/assistant/AssistantPane.h"

#include <QAction>
#include <QTextBrowser>

// Assistant pane and hints.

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
            [this](bool shown) { Commands.taAssistant->setChecked(shown); });
    connect(ToolWinAssistant->Pane(), &AssistantPane::resized, this,
            [this] { ToolWinAssistantResize(ToolWinAssistant); });
}

void TfMain::LoadAssistantPage()
{
    htmlAssistant->setHtml(ReadAssistantPage(gWorldGlobal::ExeDir));
}

// Qt has flipped the command's check mark before a user's trigger arrives, so both the user's
// trigger and the start-up call only apply the command's state.
void TfMain::taAssistantExecute(QObject* /*Sender*/)
{
    ToolWinAssistant->setVisible(Commands.taAssistant->isChecked());
}

void TfMain::taShowHintsExecute(QObject* /*Sender*/)
{
    ApplicationHints::Instance().SetShowHint(Commands.taShowHints->isChecked());
}

void TfMain::ToolWinAssistantClose(QObject* /*Sender*/)
{
    Commands.taAssistant->setChecked(false);
}

void TfMain::ToolWinAssistantResize(QObject* /*Sender*/)
{
    const QWidget* client = ToolWinAssistant->Pane();
    htmlAssistant->resize(client->width() - htmlAssistant->x() - 4, client->height() - htmlAssistant->y() - 4);
}
