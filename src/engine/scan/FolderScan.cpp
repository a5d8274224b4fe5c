#include "engine/tree/TTWFolderNode.h"

#include "engine/tree/RunGuard.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/AsciiText.h"
#include "platform/DirectoryList.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Finds the entries already in one chain (child folders or files) for the entries of one
// directory listing. A name equal byte for byte wins; failing that, a name equal with ASCII
// letters folded may take only an entry that nothing of this listing has taken, so that
// "a.jpg" and "A.JPG" on a case-sensitive disk stay two entries while a rename that changes
// only case keeps its entry. Among equal candidates the one nearer the chain's head wins, as
// with FindFolder and FindFile. The chain is indexed once per listing, since looking every
// entry up from the head would cost n^2 comparisons.
template <class Node> class ChainMatcher
{
  public:
    explicit ChainMatcher(Node* head)
    {
        for (Node* node = head; node; node = node->Next)
            m_nodes.push_back(node);
        m_taken.assign(m_nodes.size(), false);
        m_unclaimed = m_nodes.size();
        m_exact.reserve(m_nodes.size());
        for (std::uint32_t i = 0; i < m_nodes.size(); ++i)
            m_exact.try_emplace(std::string_view(m_nodes[i]->Name), i);
    }

    bool Empty() const noexcept { return m_nodes.empty(); }

    Node* TakeExact(std::string_view name)
    {
        const auto it = m_exact.find(name);
        return it == m_exact.end() ? nullptr : Take(it->second);
    }

    Node* TakeFolded(std::string_view name)
    {
        if (m_unclaimed == 0)
            return nullptr;
        if (!m_foldedBuilt) {
            m_foldedBuilt = true;
            for (std::uint32_t i = 0; i < m_nodes.size(); ++i)
                if (!m_taken[i])
                    m_folded[qv::AsciiUpperCase(m_nodes[i]->Name)].push_back(i);
        }
        const auto it = m_folded.find(qv::AsciiUpperCase(name));
        if (it == m_folded.end())
            return nullptr;
        for (const std::uint32_t i : it->second)
            if (!m_taken[i])
                return Take(i);
        return nullptr;
    }

  private:
    Node* Take(std::uint32_t i)
    {
        if (m_taken[i])
            return nullptr;
        m_taken[i] = true;
        --m_unclaimed;
        return m_nodes[i];
    }

    std::vector<Node*> m_nodes; // chain order
    std::vector<bool> m_taken;
    std::size_t m_unclaimed = 0;
    std::unordered_map<std::string_view, std::uint32_t> m_exact; // first of each name
    std::unordered_map<std::string, std::vector<std::uint32_t>> m_folded;
    bool m_foldedBuilt = false;
};

struct ScanFlags
{
    bool recursive;
    bool includeFiles;
    bool merge;
};

bool IsDots(std::string_view name) noexcept
{
    return name == "." || name == "..";
}

bool IsDirectory(const qv::DirEntry& entry) noexcept
{
    return (entry.attributes & qv::faDirectory) != 0;
}

// The existing entry for each directory entry of a listing (none where a new one is needed).
// Every byte-exact match is settled before any folded one, so a folded name never takes the
// entry of a name that is still to come in the listing.
struct Matches
{
    std::vector<TTWFolderNode*> folders;
    std::vector<TTWFileNode*> files;
};

Matches MatchListing(const TTWFolderNode& folder, const std::vector<qv::DirEntry>& entries, bool includeFiles)
{
    Matches m;
    m.folders.assign(entries.size(), nullptr);
    m.files.assign(entries.size(), nullptr);
    ChainMatcher<TTWFolderNode> folders(folder.FirstChild);
    ChainMatcher<TTWFileNode> files(includeFiles ? folder.FirstFile : nullptr);
    if (folders.Empty() && files.Empty())
        return m;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qv::DirEntry& e = entries[i];
        if (IsDots(e.name))
            continue;
        if (IsDirectory(e))
            m.folders[i] = folders.TakeExact(e.name);
        else if (includeFiles)
            m.files[i] = files.TakeExact(e.name);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qv::DirEntry& e = entries[i];
        if (IsDots(e.name) || m.folders[i] || m.files[i])
            continue;
        if (IsDirectory(e))
            m.folders[i] = folders.TakeFolded(e.name);
        else if (includeFiles)
            m.files[i] = files.TakeFolded(e.name);
    }
    return m;
}

void UpdateFile(TTWFolderNode& folder, TTWFileNode* file, const qv::DirEntry& e)
{
    const bool unchanged = file && file->Size == e.size && file->Date == e.date;
    if (!unchanged) {
        if (!file)
            file = folder.AddFile(e.name);
        file->Size = e.size;
        file->Date = e.date;
        file->CRC = 0;
        file->Ratio = 0.0;
        file->Signature.Reset();
    }
    file->SetMissing(false);
}

struct FileIdHash
{
    std::size_t operator()(const qv::FileId& id) const noexcept
    {
        return std::hash<std::uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

// The directories a scan has entered. A link that leads back up the descent path is not
// followed (a loop), and a link is followed only into a directory not entered before in this
// scan: folders linking to one another would otherwise give paths without end in number.
struct Walk
{
    ScanFlags flags;
    std::vector<qv::FileId> descent; // from the scan's start down to the directory being listed
    std::unordered_set<qv::FileId, FileIdHash> entered;
};

// Whether to descend into a listed directory; records it as entered.
bool Enter(Walk& walk, const qv::DirEntry& dir)
{
    if (std::find(walk.descent.begin(), walk.descent.end(), dir.id) != walk.descent.end())
        return false;
    const bool first = walk.entered.insert(dir.id).second;
    return first || !dir.link;
}

// `path` is the folder's full path with its trailing backslash.
void ScanDirectory(TTWFolderNode& folder, const std::string& path, Walk& walk)
{
    const ScanFlags& flags = walk.flags;
    // The listing is complete and the directory closed before any entry is handled.
    auto listing = qv::ListDirectory(path);
    if (!listing || listing->empty())
        return;
    const std::vector<qv::DirEntry>& entries = *listing;

    folder.Missing = false;
    const Matches matches = flags.merge ? MatchListing(folder, entries, flags.includeFiles) : Matches{};

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qv::DirEntry& e = entries[i];
        if (IsDots(e.name))
            continue;
        if (IsDirectory(e)) {
            TTWFolderNode* child = flags.merge ? matches.folders[i] : nullptr;
            if (!child)
                child = folder.AddFolder(e.name);
            else if (child->Name != e.name)
                child->Name = e.name;
            child->Missing = false;
            if (flags.recursive && Enter(walk, e)) {
                walk.descent.push_back(e.id);
                std::string childPath = path;
                childPath += e.name;
                childPath += '\\';
                ScanDirectory(*child, childPath, walk);
                walk.descent.pop_back();
            }
        } else if (flags.includeFiles) {
            TTWFileNode* file = flags.merge ? matches.files[i] : nullptr;
            if (file && file->Name != e.name)
                file->Name = e.name;
            UpdateFile(folder, file, e);
        }
    }
}

// Runs a rescan's own freeing. Inside refresh runs it may free (they hold no pointer into the
// tree while events run); inside an analysis or a search the freeing operations refuse.
template <class Free> void FreeForRescan(qv::RunCounter* runs, Free free)
{
    if (runs && runs->Running() && runs->OnlyRefreshing()) {
        qv::RunFreeScope own(*runs);
        free();
    } else {
        free();
    }
}

} // namespace

void TTWFolderNode::Scan(bool recursive, bool includeFiles, bool merge)
{
    const std::string path = GetFullPath();
    Walk walk{ScanFlags{recursive, includeFiles, merge}, {}, {}};
    qv::FileId self;
    if (qv::DirectoryIdentity(path, self)) {
        walk.descent.push_back(self);
        walk.entered.insert(self);
    }
    ScanDirectory(*this, path, walk);
}

void TTWFolderNode::Rescan(bool recursive, bool includeFiles, bool merge)
{
    if (!Parent && Root && Name != Root->Path) {
        // A root folder whose name is not its cataloged path holds another folder's tree.
        FreeForRescan(Runs(), [this] { Clear(); });
        Name = Root->Path;
    }
    if (merge) {
        MarkMissing();
    } else {
        FreeForRescan(Runs(), [this] {
            while (FirstChild)
                FreeFolderNode(FirstChild);
            ClearFiles();
        });
    }
    Scan(recursive, includeFiles, merge);
}

void TTWFolderNode::MarkMissing() noexcept
{
    Missing = true;
    for (TTWFileNode* file = FirstFile; file; file = file->Next)
        file->SetMissing(true);
    for (TTWFolderNode* child = FirstChild; child; child = child->Next)
        child->MarkMissing();
}
