#include "ui/frame/TfMain.h"

// Duplicate review: groups found, marking, deleting, dropping rows.

void TfMain::TWCatalogManager1DupeFound(TTWDupeParent* /*dupeparent*/)
{
}

void TfMain::taTWMarkDeleteExecute(QObject* /*Sender*/)
{
}

void TfMain::taTWDeleteExecute(QObject* /*Sender*/)
{
}

void TfMain::taTWRemoveFromListExecute(QObject* /*Sender*/)
{
}

void TfMain::taTWDeleteMarkedExecute(QObject* /*Sender*/)
{
}
