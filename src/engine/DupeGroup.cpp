/*
 * Keeps parent and child lists in step: a parent deletes its children, and a child deleted alone
 * leaves its parent's list.
 */
#include "engine/TTWDupeChild.h"
#include "engine/TTWDupeParent.h"

#include <algorithm>

TTWDupeParent::~TTWDupeParent()
{
    for (TTWDupeChild* child : Children) {
        if (child) {
            // Otherwise the child's destructor would erase from the vector being looped over.
            child->Parent = nullptr;
            delete child;
        }
    }
    Children.clear();
}

TTWDupeChild::~TTWDupeChild()
{
    if (!Parent)
        return;
    auto& siblings = Parent->Children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
}
