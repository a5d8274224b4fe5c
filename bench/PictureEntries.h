#pragma once

// Analysed picture entries for the benchmarks that save, load or open large databases.

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"

#include <random>
#include <string>

namespace qvbench {

// A cataloged folder on C: at the path, holding `folders` folders of `filesPerFolder` analysed
// 12-megapixel JPEG entries each, whose signatures look like smooth pictures (neighbouring cells
// mostly share a level).
inline void AddAnalysedPictures(TTWCatalog& db, const std::string& path, int folders, int filesPerFolder,
                                std::mt19937& random)
{
    TTWRootNode* root = db.AddRoot();
    root->Path = path;
    root->Drive = "C:";
    root->DriveType = 3;
    root->RootFolder->Name = root->Path;
    for (int d = 0; d < folders; ++d) {
        TTWFolderNode* folder = root->RootFolder->AddFolder("Album " + std::to_string(2000 + d));
        for (int f = 0; f < filesPerFolder; ++f) {
            TTWFileNode* file = folder->AddFile("IMG_" + std::to_string(10000 + f) + ".JPG");
            file->Size = static_cast<std::int32_t>(200000 + random() % 5000000);
            file->CRC = static_cast<std::int32_t>(random());
            file->Date = 40000 + (random() % 8000) + (random() % 86400) / 86400.0;
            file->Width = 4000;
            file->Height = 3000;
            file->Ratio = 4000.0 / 3000.0;
            std::uint8_t* cells = file->Signature.Create();
            unsigned level = random() % 4;
            for (int i = 0; i < 100; ++i) {
                if (random() % 4 == 0)
                    level = random() % 4;
                cells[i] = static_cast<std::uint8_t>(level);
            }
        }
    }
}

} // namespace qvbench
