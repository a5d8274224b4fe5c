/*
 * Frees a database when its entry is deleted; an extracted one is left alive.
 */
#include "engine/tree/TTWCatalogList.h"

#include "engine/tree/TTWCatalog.h"

TTWCatalogList::~TTWCatalogList()
{
    Clear();
}

void TTWCatalogList::Notify(TTWCatalog* item, TListNotification action)
{
    if (action == lnDeleted)
        delete item;
    TList<TTWCatalog>::Notify(item, action);
}
