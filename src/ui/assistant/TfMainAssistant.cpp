#include "ui/frame/TfMain.h"

// Assistant pane, hints and log saving.

void TfMain::LoadAssistantPage()
{
}

void TfMain::taAssistantExecute(QObject* /*Sender*/)
{
}

void TfMain::taShowHintsExecute(QObject* /*Sender*/)
{
}

void TfMain::taSaveLogExecute(QObject* /*Sender*/)
{
}
