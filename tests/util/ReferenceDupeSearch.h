/*
 * Sorts the files of all catalogs into a base and a check list, then compares each file of one
 * list with each of the other and groups the matches. Images match by the distance of their
 * signatures, other files by checksum and size, unless the manager's compare hook decides. Routing
 * must come first, since it clears old marks and reads the Compared flag before setting it. The
 * disk look-ups run parallel to the lists, so entries are blanked, not erased, while the loops
 * run.
 */
#pragma once

// The duplicate search written as the plain loop, step by step, with nothing made faster: the
// fast search must give exactly its results. It works on the manager's tree and settings, sets
// the same flags, and reports its events through the callbacks given.

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/AsciiText.h"
#include "platform/FileSystem.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace qvtest {

struct RefMember
{
    TTWFileNode* File = nullptr;
    // The distance of the two signatures, or what the compare hook gave; 0 for a match by content
    // alone.
    std::int32_t Errors = 0;
    bool ExactMatch = false;
};

struct RefGroup
{
    TTWFileNode* File = nullptr;
    std::vector<RefMember> Members;
};

struct RefResult
{
    std::vector<RefGroup> Groups;
    std::int32_t GroupCount = 0;
    std::int32_t DupeCount = 0;
    std::int32_t MarkedCount = 0;
    bool NothingToCompare = false;
};

struct RefEvents
{
    std::function<void(std::int32_t, std::int32_t)> OnProgress; // may be empty
    std::function<void(const RefGroup&)> OnFound;               // may be empty: then no pruning
    // Asked before each outer file; a true answer ends the search and keeps the groups found so
    // far.
    std::function<bool()> Cancelled;                            // may be empty
};

namespace ref {

inline void Route(TTWFolderNode* folder, std::vector<TTWFileNode*>& base, std::vector<TTWFileNode*>& check,
                  TBaseCompareOption option)
{
    // Leaves out the whole subtree, whose files keep their old Marked and Compared flags.
    if (folder->Missing)
        return;
    const std::int32_t type = folder->Root->FolderType;
    for (TTWFileNode* f = folder->FirstFile; f; f = f->Next) {
        if (f->Missing || (f->CRC == 0 && !f->Signature))
            continue;
        // Under bcNormal a file in a folder of some other type joins neither list, yet its flags
        // are still reset below.
        if (option == bcNormal) {
            if (type == ftCollection)
                base.push_back(f);
            else if (type == ftStandard)
                (f->Compared ? base : check).push_back(f);
            else if (type == ftInput)
                check.push_back(f);
        } else if (option == bcIgnoreOld) {
            (type == ftCollection ? base : check).push_back(f);
        } else if (option == bcCompareAll) {
            // The base list stays empty here, which makes the caller compare the check list with
            // itself.
            check.push_back(f);
        }
        f->Marked = false;
        // Set only after the routing above has read it: a new file in a standard folder is checked
        // in this run and counts as base in the next.
        f->Compared = true;
    }
    for (TTWFolderNode* c = folder->FirstChild; c; c = c->Next)
        Route(c, base, check, option);
}

// Sums the differences over 100 cells, a difference of 3 counting as 4: cells that differ by 1, 3
// and 2 give 1 + 4 + 2 = 7. Past the limit it returns a partial sum, which is enough for the
// caller to reject the pair.
inline std::int32_t Distance(const std::uint8_t* a, const std::uint8_t* b, std::int32_t limit)
{
    std::int32_t sum = 0;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9; ++j) {
            int d = std::abs(int{a[i + 10 * j]} - int{b[i + 10 * j]});
            if (d == 3)
                d = 4;
            sum += d;
            if (sum > limit)
                return sum;
        }
    return sum;
}

inline bool HasData(const TTWFileNode* f)
{
    return f->CRC != 0 || f->Signature;
}

// An entry's file on disk, looked up once when the lists are made.
struct OnDisk
{
    bool Found = false;
    qv::FileId Id;
};

// Element k of the result belongs to element k of the list.
inline std::vector<OnDisk> LookUp(const std::vector<TTWFileNode*>& list)
{
    // A folder that is not there holds no file: asked once, it spares the slow look-ups of its files.
    std::map<const TTWFolderNode*, bool> folderThere;
    std::vector<OnDisk> found(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const TTWFileNode* f = list[k];
        auto there = folderThere.find(f->Folder);
        if (there == folderThere.end())
            there = folderThere.emplace(f->Folder, f->Folder && qv::DirectoryExists(f->Folder->GetFullPath())).first;
        found[k].Found = !f->Missing && there->second && qv::FileIdentity(f->GetFullPath(), found[k].Id);
    }
    return found;
}

// One file on disk when both can be looked up; else when their paths are equal, letters folded.
inline bool SameFile(const TTWFileNode* a, const OnDisk& da, const TTWFileNode* b, const OnDisk& db)
{
    if (a == b)
        return true;
    if (da.Found && db.Found)
        return da.Id == db.Id;
    return qv::SameTextAscii(a->Name, b->Name) && qv::SameTextAscii(a->GetFullPath(), b->GetFullPath());
}

} // namespace ref

inline RefResult ReferenceFindDupes(TTWCatalogManager& m, const RefEvents& events)
{
    RefResult result;
    std::vector<TTWFileNode*> a;
    std::vector<TTWFileNode*> b;
    for (TTWCatalog* catalog : m.Catalogs)
        for (TTWRootNode* root : catalog->Roots)
            if (root->RootFolder)
                ref::Route(root->RootFolder, a, b, m.BCListOption);
    bool same = false;
    // With no base files the check list is compared with itself, and `same` turns on the pruning
    // further down.
    if (a.empty()) {
        a = b;
        same = true;
    }
    // The outer loop runs over b and its file heads the group, so without the swap a check file is
    // the head, and with it a base file.
    if (!m.CompareIsParent)
        std::swap(a, b);
    if (a.empty() || b.empty()) {
        result.NothingToCompare = true;
        return result;
    }

    // Looked up after the swap, so that the indexes match the final lists.
    const std::vector<ref::OnDisk> onDiskA = ref::LookUp(a);
    const std::vector<ref::OnDisk> onDiskB = ref::LookUp(b);
    const std::size_t countB = b.size();
    for (std::size_t r = 0; r < countB; ++r) {
        if (events.Cancelled && events.Cancelled())
            break;
        TTWFileNode* s = b[r];
        // A null entry was pruned by an earlier group.
        if (!s || s->Missing || !ref::HasData(s))
            continue;
        if (events.OnProgress)
            events.OnProgress(static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(countB));
        RefGroup* group = nullptr;
        const std::size_t countA = a.size();
        for (std::size_t i = 0; i < countA; ++i) {
            TTWFileNode* p = a[i];
            if (!p || p == s || p->Missing || !ref::HasData(p) || ref::SameFile(p, onDiskA[i], s, onDiskB[r]))
                continue;
            bool areDupes = false;
            bool exactMatch = false;
            bool doInherit = true;
            std::int32_t finalErrors = 0;
            if (m.OnFileCompare)
                m.OnFileCompare(p, s, areDupes, exactMatch, doInherit, finalErrors);
            // The hook's verdict stands only if it clears doInherit; otherwise its values are
            // reset and the built-in rules decide.
            if (doInherit) {
                areDupes = false;
                exactMatch = false;
                finalErrors = 0;
                // A CRC of 0 means no checksum, so two such files never count as equal in content.
                const bool sameContent = p->CRC == s->CRC && s->CRC != 0 && p->Size == s->Size;
                // A pair where only one file has a signature fits neither branch and is no match.
                if (m.ScanForImages && s->Signature && p->Signature) {
                    areDupes = !m.CheckImgRatio || std::fabs(p->Ratio - s->Ratio) <= m.ImgRatioDiff;
                    if (areDupes) {
                        finalErrors = ref::Distance(s->Signature.Get(), p->Signature.Get(), m.MaxErrors);
                        // The limit itself is too far: with MaxErrors 10 a sum of 9 matches and 10
                        // does not. A sum that passes is therefore always complete.
                        areDupes = finalErrors < m.MaxErrors;
                    }
                    // Files of one series are dropped only if their signatures differ; at distance
                    // 0 they remain duplicates.
                    if (areDupes && m.CheckSet && finalErrors > 0 && TTWCatalogManager::IsSameSeries(s->Name, p->Name))
                        areDupes = false;
                    if (areDupes)
                        exactMatch = sameContent;
                } else if (m.ScanForFiles && !s->Signature && !p->Signature) {
                    areDupes = exactMatch = sameContent;
                }
            }
            if (!areDupes)
                continue;
            if (!group) {
                result.Groups.push_back(RefGroup{s, {}});
                // The pointer stays valid because Groups grows at most once per outer file.
                group = &result.Groups.back();
                ++result.GroupCount;
            }
            group->Members.push_back({p, finalErrors, exactMatch});
            // With two separate lists the mark always lands on the check file, whichever side
            // heads the group. The count is of exact pairs, so one file matched exactly by two
            // others adds 2.
            if (exactMatch && m.MarkIfCRC) {
                (m.CompareIsParent ? s : p)->Marked = true;
                ++result.MarkedCount;
            }
            ++result.DupeCount;
        }
        // A reported member no longer heads a group of its own, but it stays in a and can still
        // join later groups. If x finds y, y is skipped as head, while z is still compared with
        // both. Without this, y would report x again.
        if (group && events.OnFound) {
            events.OnFound(*group);
            if (same)
                for (std::size_t k = r + 1; k < countB; ++k)
                    for (const RefMember& member : group->Members)
                        if (b[k] == member.File)
                            b[k] = nullptr;
        }
    }
    return result;
}

} // namespace qvtest
