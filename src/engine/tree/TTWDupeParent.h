#pragma once

#include "engine/tree/TPersistent.h"

#include <vector>

class TTWDupeChild;
class TTWFileNode;

// One duplicate group, headed by a file of the search's outer list. It owns its members and
// only points at file entries.
class TTWDupeParent : public TPersistent
{
  public:
    explicit TTWDupeParent(TTWFileNode* fileNode) : FileNode(fileNode) {}
    // Frees every member; each is cut from the group first so it leaves Children alone.
    ~TTWDupeParent() override;

    // Appends a member for the file (Errors 0, not exact) and returns it.
    TTWDupeChild* AddChild(TTWFileNode* file);
    // Takes a member of this group out of Children and frees it; others are left alone.
    void FreeChild(TTWDupeChild* child);

    std::vector<TTWDupeChild*> Children; // owned, in the order found
    TTWFileNode* FileNode = nullptr;
};
