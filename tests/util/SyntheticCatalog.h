#pragma once

// Puts synthetic files into a manager's databases: several cataloged folders of every folder
// type (and one of an unknown type), nested folders, some of them missing, missing files, old
// and new files, earlier marks, and one cataloged folder that overlaps another so that the same
// file on disk appears twice. Equal arguments give equal trees.

#include "SyntheticSignatures.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"

#include <random>
#include <string>
#include <vector>

namespace qvtest {

struct TreeLayout
{
    std::uint64_t Seed = 7;
    int Catalogs = 2;
    int RootsPerCatalog = 4;
    int FoldersPerRoot = 3;
    double MissingFileShare = 0.02;
    double MissingFolderShare = 0.1;
    double ComparedShare = 0.5;
    double MarkedShare = 0.1;
    double OverlapShare = 0.01; // files repeated in a second cataloged folder over the same path
};

inline void FillManager(TTWCatalogManager& manager, const std::vector<SyntheticFile>& files, const TreeLayout& layout)
{
    std::mt19937_64 rng(layout.Seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::int32_t types[] = {ftCollection, ftStandard, ftInput, 7};
    std::vector<TTWFolderNode*> folders;
    std::vector<TTWFolderNode*> firstRootFolders;
    for (int c = 0; c < layout.Catalogs; ++c) {
        TTWCatalog* catalog = manager.AddCatalog();
        catalog->Name = "DB" + std::to_string(c);
        for (int r = 0; r < layout.RootsPerCatalog; ++r) {
            TTWRootNode* root = catalog->AddRoot();
            root->FolderType = types[(c * layout.RootsPerCatalog + r) % 4];
            root->Path = "C:\\Cat" + std::to_string(c) + "\\Root" + std::to_string(r);
            root->RootFolder->Name = root->Path;
            folders.push_back(root->RootFolder);
            if (r == 0)
                firstRootFolders.push_back(root->RootFolder);
            for (int f = 0; f < layout.FoldersPerRoot; ++f) {
                TTWFolderNode* parent = f > 0 && rng() % 2 ? folders.back() : root->RootFolder;
                folders.push_back(parent->AddFolder("Sub" + std::to_string(f)));
            }
        }
    }
    // A cataloged folder over the same directory as the first one, spelt in another case.
    TTWRootNode* overlap = manager.Catalogs.GetItem(layout.Catalogs - 1)->AddRoot();
    overlap->FolderType = ftInput;
    overlap->Path = "c:\\cat0\\ROOT0";
    overlap->RootFolder->Name = overlap->Path;

    std::vector<TTWFileNode*> made;
    for (const SyntheticFile& sf : files) {
        TTWFolderNode* folder = folders[rng() % folders.size()];
        TTWFileNode* file = folder->AddFile(sf.Name);
        file->CRC = sf.CRC;
        file->Size = sf.Size;
        file->Ratio = sf.Ratio;
        if (sf.HasSignature)
            file->Signature.Assign(sf.Signature.data());
        file->Compared = u(rng) < layout.ComparedShare;
        file->Marked = u(rng) < layout.MarkedShare;
        file->Missing = u(rng) < layout.MissingFileShare;
        if (folder == firstRootFolders.front() && u(rng) < layout.OverlapShare * 20) {
            TTWFileNode* twin = overlap->RootFolder->AddFile(sf.Name);
            twin->CRC = file->CRC;
            twin->Size = file->Size;
            twin->Ratio = file->Ratio;
            twin->Signature = file->Signature;
        }
    }
    for (TTWFolderNode* folder : folders)
        if (folder->Parent && u(rng) < layout.MissingFolderShare)
            folder->Missing = true;
    manager.UpdateCounts();
}

// Every file entry of the manager in tree order, for comparing two trees made alike.
inline void CollectEntries(TTWFolderNode* folder, std::vector<TTWFileNode*>& out)
{
    for (TTWFileNode* f = folder->FirstFile; f; f = f->Next)
        out.push_back(f);
    for (TTWFolderNode* c = folder->FirstChild; c; c = c->Next)
        CollectEntries(c, out);
}

inline std::vector<TTWFileNode*> AllEntries(TTWCatalogManager& manager)
{
    std::vector<TTWFileNode*> out;
    for (TTWCatalog* catalog : manager.Catalogs)
        for (TTWRootNode* root : catalog->Roots)
            if (root->RootFolder)
                CollectEntries(root->RootFolder, out);
    return out;
}

} // namespace qvtest
