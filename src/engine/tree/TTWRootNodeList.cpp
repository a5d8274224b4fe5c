/*
 * Deletes a cataloged folder when the list reports it deleted.
 */
#include "engine/tree/TTWRootNodeList.h"

#include "engine/tree/TTWRootNode.h"

TTWRootNodeList::~TTWRootNodeList()
{
    // Cleared here because the base destructor can no longer reach this class's Notify.
    Clear();
}

void TTWRootNodeList::Notify(TTWRootNode* item, TListNotification action)
{
    if (action == lnDeleted)
        delete item;
    TList<TTWRootNode>::Notify(item, action);
}
