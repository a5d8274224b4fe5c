/*
 * Builds, searches, counts and frees a folder tree held in doubly linked chains, where a parent
 * keeps both ends of its child and file chains. Adding a node appends it to a chain, and deleting
 * one unlinks it, which is what lets the release loops advance. The public clearing calls ask the
 * tree's run counter before they free; the destructor does not, so a plain delete skips that
 * check.
 */
#include "engine/tree/TTWFolderNode.h"

#include "engine/tree/NodeChain.h"
#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/AsciiText.h"
#include "support/Gfilefun.h"

#include <memory>
#include <vector>

TTWFolderNode::TTWFolderNode(TTWRootNode* root) : Root(root)
{
    if (root)
        m_handlers = root->Handlers();
}

TTWFolderNode::~TTWFolderNode()
{
    ReleaseChildren();
    ReleaseFiles();
    if (Parent) {
        // The parent's chain ends must follow when this folder was the first or last child.
        qv::UnlinkFromChain(this, Parent->FirstChild, Parent->LastChild);
    } else {
        qv::UnlinkFromChain(this);
        // Only the cataloged folder's own root folder lets go of it; a stray folder of the
        // same tree must not cut the tree off.
        if (Root && Root->RootFolder == this)
            Root->RootFolder = nullptr;
    }
}

void TTWFolderNode::ReleaseChildren() noexcept
{
    // Each destruction unlinks the child and so moves FirstChild on.
    while (FirstChild)
        delete FirstChild;
}

void TTWFolderNode::ReleaseFiles() noexcept
{
    while (FirstFile)
        delete FirstFile;
}

TTWFolderNode* TTWFolderNode::AddFolder(std::string_view name)
{
    if (Missing)
        return nullptr;
    // If copying the name throws, the unique_ptr frees a child that has no Parent yet; once
    // linked, release hands ownership to the chain.
    auto child = std::make_unique<TTWFolderNode>(Root);
    child->Name = name;
    child->Parent = this;
    qv::AppendToChain(child.get(), FirstChild, LastChild);
    return child.release();
}

TTWFileNode* TTWFolderNode::AddFile(std::string_view name)
{
    if (Missing)
        return nullptr;
    auto file = std::make_unique<TTWFileNode>(this);
    file->Name = name;
    qv::AppendToChain(file.get(), FirstFile, LastFile);
    return file.release();
}

void TTWFolderNode::Clear()
{
    // Checked before anything is released, so a refused call leaves the contents and Name as they
    // were.
    if (qv::RunCounter* runs = Runs())
        runs->CheckNotRunning("clear a folder");
    ReleaseChildren();
    ReleaseFiles();
    Name.clear();
}

void TTWFolderNode::ClearFiles()
{
    if (qv::RunCounter* runs = Runs())
        runs->CheckNotRunning("clear the files of a folder");
    ReleaseFiles();
}

TTWFolderNode* TTWFolderNode::FindFolder(std::string_view name) const noexcept
{
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        if (qv::SameTextAscii(child->Name, name))
            return child;
    return nullptr;
}

TTWFileNode* TTWFolderNode::FindFile(std::string_view name) const noexcept
{
    for (TTWFileNode* file = FirstFile; file; file = file->Next)
        if (qv::SameTextAscii(file->Name, name))
            return file;
    return nullptr;
}

std::string TTWFolderNode::GetFullPath() const
{
    // Collected from this folder upwards, then joined in reverse: "Old" under "C:\Pics" gives
    // "C:\Pics\Old\", and the 8 + 4 bytes reserved cover one backslash per name.
    std::vector<const TTWFolderNode*> chain;
    std::size_t length = 0;
    for (const TTWFolderNode* folder = this; folder; folder = folder->Parent) {
        chain.push_back(folder);
        length += folder->Name.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += AddBackslash((*it)->Name);
    return path;
}

TTWCounts TTWFolderNode::CountItems()
{
    TTWCounts counts;
    for (const TTWFileNode* file = FirstFile; file; file = file->Next) {
        if (file->Missing)
            continue;
        ++counts.Files;
        if (file->CRC != 0)
            ++counts.Analyzed;
    }
    for (TTWFolderNode* child = FirstChild; child; child = child->Next) {
        // A missing child is not counted itself, but the walk still enters it, so present entries
        // below it count.
        if (!child->Missing)
            ++counts.Folders;
        counts += child->CountItems();
    }
    // The recursion stores a subtotal in every folder of the subtree, not just in the one asked.
    Counts = counts;
    return counts;
}

qv::RunCounter* TTWFolderNode::Runs() const noexcept
{
    return Root ? &Root->Runs() : nullptr;
}

void FreeFolderNode(TTWFolderNode* folder)
{
    if (!folder)
        return;
    // Clear comes first because it can refuse; the delete alone would free the tree even during a
    // run.
    folder->Clear();
    delete folder;
}
