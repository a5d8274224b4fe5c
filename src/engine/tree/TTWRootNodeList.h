#pragma once

#include "engine/tree/TList.h"

class TTWRootNode;

// Owns its cataloged folders: an entry deleted from the list is freed.
class TTWRootNodeList : public TList<TTWRootNode>
{
  public:
    TTWRootNodeList() = default;
    ~TTWRootNodeList() override;

    TTWRootNode* GetItem(int index) const { return Get(index); }

  protected:
    void Notify(TTWRootNode* item, TListNotification action) override;
};
