#pragma once

// A folder's child folders and its files are chains of nodes linked through Next and Prev and
// held by the folder at their two ends.
namespace qv {

template <class Node> void AppendToChain(Node* node, Node*& first, Node*& last) noexcept
{
    if (!first) {
        first = node;
    } else {
        last->Next = node;
        node->Prev = last;
    }
    last = node;
}

// Joins the node's neighbours to each other.
template <class Node> void UnlinkFromChain(Node* node) noexcept
{
    if (node->Next)
        node->Next->Prev = node->Prev;
    if (node->Prev)
        node->Prev->Next = node->Next;
}

// Joins the node's neighbours and moves an end of the chain that was the node.
template <class Node> void UnlinkFromChain(Node* node, Node*& first, Node*& last) noexcept
{
    UnlinkFromChain(node);
    if (first == node)
        first = node->Next;
    if (last == node)
        last = node->Prev;
}

} // namespace qv
