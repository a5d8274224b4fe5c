#include "ui/frame/TfMain.h"

#include "ui/review/DupeReview.h"

// Duplicate review: groups found, marking, deleting, dropping rows (see DupeReview).

void TfMain::ClearDupeList()
{
    DupeReview->ClearDupeList();
}

void TfMain::TWCatalogManager1DupeFound(TTWDupeParent* dupeparent)
{
    DupeReview->TWCatalogManager1DupeFound(dupeparent);
}

void TfMain::taTWMarkDeleteExecute(QObject* /*Sender*/)
{
    DupeReview->taTWMarkDeleteExecute();
}

void TfMain::taTWDeleteExecute(QObject* /*Sender*/)
{
    DupeReview->taTWDeleteExecute();
}

void TfMain::taTWRemoveFromListExecute(QObject* /*Sender*/)
{
    DupeReview->taTWRemoveFromListExecute();
}

void TfMain::taTWDeleteMarkedExecute(QObject* /*Sender*/)
{
    DupeReview->taTWDeleteMarkedExecute();
}
