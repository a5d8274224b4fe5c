/*
 * Owns its root nodes, deleting each one on lnDeleted.
 */
#include "engine/TTWRootNodeList.h"

#include "engine/TTWRootNode.h"

TTWRootNodeList::~TTWRootNodeList()
{
    // Cleared here, since a base destructor would no longer dispatch to this Notify.
    Clear();
}

void TTWRootNodeList::Notify(TTWRootNode* item, TListNotification action)
{
    if (action == lnDeleted)
        delete item;
    TList<TTWRootNode>::Notify(item, action);
}
