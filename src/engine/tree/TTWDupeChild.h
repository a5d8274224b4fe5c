#pragma once

#include "engine/tree/TPersistent.h"

#include <cstdint>

class TTWDupeParent;
class TTWFileNode;

// One member of a duplicate group; it only points at its file entry.
class TTWDupeChild : public TPersistent
{
  public:
    TTWDupeChild(TTWDupeParent* parent, TTWFileNode* fileNode) : Parent(parent), FileNode(fileNode) {}
    // Takes the member out of its group's Children while it still has a group.
    ~TTWDupeChild() override;

    TTWDupeParent* Parent = nullptr;
    std::int32_t Errors = 0; // signature distance of the match
    bool ExactMatch = false;
    TTWFileNode* FileNode = nullptr;
};
