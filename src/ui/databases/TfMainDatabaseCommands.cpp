#include "ui/frame/TfMain.h"

// Database and folder commands.

void TfMain::taAddDatabaseExecute(QObject* /*Sender*/)
{
}

void TfMain::taRemDatabaseExecute(QObject* /*Sender*/)
{
}

void TfMain::taApplyDatabaseExecute(QObject* /*Sender*/)
{
}

void TfMain::taAddFolderExecute(QObject* /*Sender*/)
{
}

void TfMain::taRemFolderExecute(QObject* /*Sender*/)
{
}

void TfMain::taApplyFolderExecute(QObject* /*Sender*/)
{
}
