// Duplicate search over synthetic signatures with planted clusters, with the main window's
// default options (every file against every other, distance limit 20, ratio test on) and its
// handlers bound. Prints the search time for each size, and at the smallest size the time of
// the plain pair-by-pair loop for comparison.

#include "BenchTiming.h"
#include "util/ReferenceDupeSearch.h"
#include "util/SyntheticCatalog.h"

#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeParent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void Configure(TTWCatalogManager& m)
{
    m.BCListOption = bcCompareAll;
    m.ScanForImages = true;
    m.ScanForFiles = true;
    m.MaxErrors = 20;
    m.CheckImgRatio = true;
    m.ImgRatioDiff = 0.05;
    m.CheckSet = true;
    m.CompareIsParent = false;
    m.MarkIfCRC = true;
}

using qvbench::Seconds;

} // namespace

int main(int argc, char** argv)
{
    // Optional sizes on the command line; the plain loop runs only at sizes up to 20,000.
    std::vector<std::size_t> sizes = {10000, 50000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
    }
    std::printf("duplicate search, bcCompareAll, MaxErrors 20, ratio check on; %u hardware threads\n",
                std::thread::hardware_concurrency());
    for (std::size_t n : sizes) {
        qvtest::SyntheticOptions options;
        options.Count = n;
        options.Seed = 42;
        const auto files = qvtest::MakeSyntheticFiles(options);
        qvtest::TreeLayout layout;
        layout.MissingFileShare = 0;
        layout.MissingFolderShare = 0;

        TTWCatalogManager manager;
        qvtest::FillManager(manager, files, layout);
        Configure(manager);
        long progress = 0;
        long found = 0;
        manager.OnDupeProgress = [&](std::int32_t, std::int32_t) { ++progress; };
        manager.OnDupeFound = [&](TTWDupeParent*) { ++found; };
        std::int32_t groups = 0, dupes = 0, marked = 0;
        TDateTime elapsed = 0;
        const auto start = std::chrono::steady_clock::now();
        manager.FindDupes(groups, dupes, marked, elapsed);
        const double fast = Seconds(start);
        std::printf("n = %7zu: search %8.3f s  (%d groups, %d members, %d marked)\n", n, fast, groups, dupes, marked);

        if (n <= 20000) {
            TTWCatalogManager plain;
            qvtest::FillManager(plain, files, layout);
            Configure(plain);
            qvtest::RefEvents events;
            events.OnProgress = [&](std::int32_t, std::int32_t) { ++progress; };
            events.OnFound = [&](const qvtest::RefGroup&) { ++found; };
            const auto refStart = std::chrono::steady_clock::now();
            const qvtest::RefResult result = qvtest::ReferenceFindDupes(plain, events);
            const double reference = Seconds(refStart);
            std::printf("n = %7zu: plain loop %8.3f s  (%d groups, %d members): search is %.1f times faster\n", n,
                        reference, result.GroupCount, result.DupeCount, reference / fast);
        }
    }
    return 0;
}
