#include "ui/frame/TfMain.h"

// The databases page: tree of databases and cataloged folders, detail panels.

void TfMain::BuildDatabasesPage()
{
}

void TfMain::RefreshDatabaseTree()
{
}

int TfMain::DatabaseRowCount() const
{
    return TWCatalogManager1->Catalogs.Count();
}
