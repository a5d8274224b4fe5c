#include "engine/tree/TTWCatalogManager.h"
#include "util/SyntheticCatalog.h"
#include "util/SyntheticSignatures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Cancelling is the one call another thread may make while a run goes on. scripts/test.sh also
// runs this under ThreadSanitizer, which reports the request as a data race unless it is atomic.
TEST(CancelFromThread, SearchStopsBeforeItsNextRow)
{
    TTWCatalogManager manager;
    qvtest::SyntheticOptions files;
    files.Count = 400;
    qvtest::FillManager(manager, qvtest::MakeSyntheticFiles(files), qvtest::TreeLayout{});
    manager.BCListOption = bcCompareAll;
    manager.ScanForImages = true;
    manager.ScanForFiles = true;
    manager.SetSearchWorkers(2); // the matcher's own threads run under the sanitizer too

    std::atomic<bool> searching = false;
    std::thread canceller([&] {
        while (!searching)
            std::this_thread::yield();
        manager.Cancel();
    });
    int rows = 0;
    manager.OnDupeProgress = [&](std::int32_t, std::int32_t) {
        if (++rows > 1)
            return;
        searching = true;
        // The request reaches this thread through the flag alone.
        for (int waited = 0; waited < 10000 && !manager.GetCancelled(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };

    std::int32_t groups = 0, dupes = 0, marked = 0;
    TDateTime elapsed = 0;
    manager.FindDupes(groups, dupes, marked, elapsed);
    searching = true; // a search that never reached a row must not leave the canceller waiting
    canceller.join();

    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(manager.GetCancelled());
    EXPECT_EQ(manager.State, stIdle);
    EXPECT_TRUE(manager.CompareListA.empty() && manager.CompareListB.empty());
}
