#pragma once

#include "engine/tree/TList.h"

class TTWCatalog;

// Owns its databases: an entry deleted from the list is freed.
class TTWCatalogList : public TList<TTWCatalog>
{
  public:
    TTWCatalogList() = default;
    ~TTWCatalogList() override;

    TTWCatalog* GetItem(int index) const { return Get(index); }

  protected:
    void Notify(TTWCatalog* item, TListNotification action) override;
};
