#pragma once

#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"

#include <string>
#include <vector>

// Header-only helpers for tests that look at a cataloged tree's files.
namespace qvtest {

// Every file entry below the folder, its subfolders' included.
inline void FilesOf(TTWFolderNode* folder, std::vector<TTWFileNode*>& out)
{
    for (TTWFileNode* f = folder->FirstFile; f; f = f->Next)
        out.push_back(f);
    for (TTWFolderNode* child = folder->FirstChild; child; child = child->Next)
        FilesOf(child, out);
}

// A path below C:\ as the host writes it relative to the drive's folder ("C:\a\b.jpg" -> "a/b.jpg").
inline std::string RelToC(const std::string& drivePath)
{
    std::string rel = drivePath.substr(3);
    for (char& ch : rel)
        if (ch == '\\')
            ch = '/';
    return rel;
}

} // namespace qvtest
