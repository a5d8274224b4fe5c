// Builds a catalog of 1,000,000 file entries, each with a 12-byte name and a signature, and
// prints the heap bytes each entry costs (the goal is at most 240).
#include "BenchTiming.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 1000;

// Resident memory of this process as Linux reports it. The number is taken from after the six
// characters of the label; stol skips the padding and stops at the unit. Returns -1 if no such
// line is found.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main()
{
    TTWCatalogManager manager;
    manager.OnAnalyzeFile = [](TTWFileNode*, bool, bool, bool&) {};
    manager.OnAnalyzeFileError = [](TTWFileNode*, bool, bool, const std::exception&) {};
    TTWCatalog* catalog = manager.AddCatalog();
    TTWRootNode* root = catalog->AddRoot();
    root->RootFolder->Name = "C:\\Pictures";

    // The baseline is taken once the manager, catalog and root exist, so the difference covers
    // just the folders and files added below.
    const std::size_t heapBefore = mallinfo2().uordblks;
    const long rssBefore = ResidentKiB();
    const auto start = qvbench::Clock::now();

    // Room for the longest name used here: 12 characters and the terminating zero.
    char name[16];
    for (int f = 0; f < kFolders; ++f) {
        std::snprintf(name, sizeof name, "F%05d", f);
        TTWFolderNode* folder = root->RootFolder->AddFolder(name);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i); // 12 bytes
            TTWFileNode* file = folder->AddFile(name);
            // Gives each file a different, nonzero value from 1 to 1,000,000: folder 2, file 5
            // gets 2006.
            file->CRC = f * kFilesPerFolder + i + 1;
            std::uint8_t* signature = file->Signature.Create();
            // Fills the whole block with a repeating 0 to 3 pattern shifted by the file index;
            // file 5 starts 1, 2, 3, 0.
            for (std::size_t k = 0; k < qv::SignatureBlock::Size; ++k)
                signature[k] = static_cast<std::uint8_t>((k + static_cast<std::size_t>(i)) & 3);
        }
    }

    // Read before the memory probes, so their cost stays out of the build time.
    const double buildSeconds = qvbench::Seconds(start);
    const std::size_t heapAfter = mallinfo2().uordblks;
    const long rssAfter = ResidentKiB();
    const double entries = static_cast<double>(kFolders) * kFilesPerFolder;

    // Counting waits until both memory readings are done, so it cannot affect them. The folder
    // count printed next leaves out one, for the root folder.
    manager.UpdateCounts();
    std::printf("file entries:            %d (in %d folders)\n", manager.Counts.Files, manager.Counts.Folders - 1);
    std::printf("sizeof(TTWFileNode):     %zu bytes\n", sizeof(TTWFileNode));
    std::printf("heap per file entry:     %.1f bytes (mallinfo2, folders included)\n",
                static_cast<double>(heapAfter - heapBefore) / entries);
    // VmRSS is in KiB, hence the factor 1024: growth of 160,000 KiB over a million entries is
    // 163.8 bytes each.
    std::printf("resident per file entry: %.1f bytes (VmRSS)\n",
                static_cast<double>(rssAfter - rssBefore) * 1024 / entries);
    std::printf("build time:              %.3f s\n", buildSeconds);

    const auto freeStart = qvbench::Clock::now();
    // Clearing explicitly, instead of leaving it to the manager's destructor, lets the release be
    // timed. The catalog and root pointers must not be used after this.
    manager.ClearCatalogs();
    std::printf("free time:               %.3f s\n", qvbench::Seconds(freeStart));
    return 0;
}
