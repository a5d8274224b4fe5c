#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"

#include <algorithm>
#include <memory>

TTWDupeParent::~TTWDupeParent()
{
    for (TTWDupeChild* child : Children) {
        if (child) {
            child->Parent = nullptr;
            delete child;
        }
    }
    Children.clear();
}

TTWDupeChild* TTWDupeParent::AddChild(TTWFileNode* file)
{
    // If appending fails, the member's destructor finds itself in no list and just goes.
    auto child = std::make_unique<TTWDupeChild>(this, file);
    Children.push_back(child.get());
    return child.release();
}

void TTWDupeParent::FreeChild(TTWDupeChild* child)
{
    if (!child || child->Parent != this)
        return;
    delete child; // takes itself out of Children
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
