#include "ui/frame/TfMain.h"

// Refresh and analysis commands.

void TfMain::taRefreshDatabasesExecute(QObject* /*Sender*/)
{
}

void TfMain::taForceRefreshExecute(QObject* /*Sender*/)
{
}

void TfMain::taAnalyzeAllExecute(QObject* /*Sender*/)
{
}

void TfMain::taForceAnalyzeExecute(QObject* /*Sender*/)
{
}
