// The window's runs against the engine's own, offscreen:
// - analyse all through the window (its progress handler bound, the window shown) on generated
//   12-megapixel JPEGs, beside the engine's refresh, analysis and save of the same files without a
//   window; goal: within 5%. While the window analyses, a 10 ms timer measures the longest time
//   the window goes without handling events, printed beside the slowest file's analysis;
//   goal: at most 250 ms plus that file's time.
// - a duplicate search of synthetic signatures through the window (progress and group handlers
//   bound, the page's options) beside the engine's search of the same catalog with counting
//   handlers; goal: within 1.5x.
// Each figure is the best of several runs, the two sides taking turns.
//   WindowRunsBench [PHOTOS [SIGNATURES]]   (defaults 200 and 100000)

#include "BenchPhotos.h"
#include "BenchTiming.h"
#include "util/FakeDrive.h"
#include "util/SyntheticCatalog.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/TfMain.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/util/ScriptedUiServices.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvbench::Clock;
using qvbench::Seconds;

constexpr int kRuns = 3;

// The database over C:\Photos as the window and the engine both start from: scanned by the run.
void AddPhotoDatabase(TTWCatalogManager& manager)
{
    TTWCatalog* db = manager.AddCatalog();
    db->Name = "Photos";
    db->FileName = "C:\\prog\\photos.qdb";
    TTWRootNode* root = db->AddRoot();
    root->IncludeSubfolders = true;
    root->FolderType = ftStandard;
    root->SetPath("C:\\Photos");
}

struct WindowAnalysis
{
    double seconds = 0;
    double longestGap = 0;  // seconds without the window handling its timer
    double slowestFile = 0; // seconds
};

WindowAnalysis AnalyseThroughWindow()
{
    WindowAnalysis result;
    std::unique_ptr<TfMain> window = qv::CreateMainWindow();
    window->show();
    QApplication::processEvents();
    TTWCatalogManager& manager = window->Manager();
    // The start of each file's analysis; the handler's own cost is one clock reading.
    std::vector<Clock::time_point> fileStarts;
    fileStarts.reserve(4096);
    manager.OnAnalyzeFile = [&, inner = manager.OnAnalyzeFile](TTWFileNode* f, bool a, bool b, bool& d) {
        fileStarts.push_back(Clock::now());
        inner(f, a, b, d);
    };
    AddPhotoDatabase(manager);
    window->Databases().RefreshDatabaseTree();

    std::vector<Clock::time_point> ticks;
    ticks.reserve(65536);
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    ticker.start();
    const auto start = Clock::now();
    window->findChild<QAction*>("taAnalyzeAll")->trigger();
    result.seconds = Seconds(start);

    const auto span = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    // A file's time runs to the next file's start, so the last file (followed by the save) is left out.
    for (std::size_t i = 1; i < fileStarts.size(); ++i)
        result.slowestFile = std::max(result.slowestFile, span(fileStarts[i - 1], fileStarts[i]));
    // Gaps between the window's timer events from the first file's start to the last file's.
    if (!fileStarts.empty()) {
        Clock::time_point last = fileStarts.front();
        for (const Clock::time_point t : ticks) {
            if (t < fileStarts.front())
                continue;
            if (t > fileStarts.back()) {
                result.longestGap = std::max(result.longestGap, span(last, t));
                break;
            }
            result.longestGap = std::max(result.longestGap, span(last, t));
            last = t;
        }
    }
    return result;
}

double AnalyseWithEngine()
{
    TTWCatalogManager manager;
    AddPhotoDatabase(manager);
    const auto start = Clock::now();
    manager.RefreshAll();
    manager.UpdateCounts();
    manager.AnalyzeAll(true, true);
    manager.SaveToFile(gWorldGlobal::HomeDir + "engine.twc");
    return Seconds(start);
}

// The page's options, but every file against every other.
ConfigureValues SearchEverything()
{
    ConfigureValues page;
    page.ListCreationOption = 2;
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int photos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::size_t signatures = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;

    QApplication app(argc, argv);
    std::printf("making %d photos of %d x %d...\n", photos, qvbench::kPhotoWidth, qvbench::kPhotoHeight);
    const fs::path top = qvbench::MakePhotos(photos, "qvbench-window");
    fs::create_directories(top / "prog");
    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    gWorldGlobal::Initialize("C:\\prog\\quorvane");
    qv::PrepareApplication();
    qvtest::ScriptedUiServices ui;
    qv::UiServicesScope services(ui);

    WindowAnalysis best;
    best.seconds = 1e300;
    double engine = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        engine = std::min(engine, AnalyseWithEngine());
        const WindowAnalysis w = AnalyseThroughWindow();
        if (w.seconds < best.seconds)
            best.seconds = w.seconds;
        best.longestGap = std::max(best.longestGap, w.longestGap);
        best.slowestFile = std::max(best.slowestFile, w.slowestFile);
    }
    std::printf("analyse all, engine alone:   %7.2f s  (%6.1f files/s)\n", engine, photos / engine);
    std::printf("analyse all, window:         %7.2f s  (%6.1f files/s; %+.1f%% against the engine; goal 5%%)\n",
                best.seconds, photos / best.seconds, (best.seconds / engine - 1) * 100);
    std::printf("longest time without events: %7.0f ms (slowest file %.0f ms; goal at most 250 ms + that file)\n",
                best.longestGap * 1000, best.slowestFile * 1000);

    qvtest::SyntheticOptions options;
    options.Count = signatures;
    options.Seed = 42;
    const auto files = qvtest::MakeSyntheticFiles(options);
    qvtest::TreeLayout layout;
    layout.MissingFileShare = 0;
    layout.MissingFolderShare = 0;
    double engineSearch = 1e300;
    double windowSearch = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        {
            TTWCatalogManager manager;
            qvtest::FillManager(manager, files, layout);
            CopyPageToManager(SearchEverything(), manager);
            long progress = 0;
            long found = 0;
            manager.OnDupeProgress = [&](std::int32_t, std::int32_t) { ++progress; };
            manager.OnDupeFound = [&](TTWDupeParent*) { ++found; };
            std::int32_t groups = 0, dupes = 0, marked = 0;
            TDateTime elapsed = 0;
            const auto start = Clock::now();
            manager.FindDupes(groups, dupes, marked, elapsed);
            engineSearch = std::min(engineSearch, Seconds(start));
            if (run == 0)
                std::printf("search: %d groups, %d members, %d marked\n", groups, dupes, marked);
        }
        {
            std::unique_ptr<TfMain> window = qv::CreateMainWindow();
            window->show();
            QApplication::processEvents();
            // Only the synthetic catalog: the analysis above left its database in the catalog list.
            window->Manager().ClearCatalogs();
            qvtest::FillManager(window->Manager(), files, layout);
            window->Manager().UpdateCounts();
            window->findChild<ConfigurePage*>()->SetValues(SearchEverything());
            const auto start = Clock::now();
            window->findChild<QAction*>("taDoScan")->trigger();
            windowSearch = std::min(windowSearch, Seconds(start));
            if (run == 0 && !ui.messages.empty())
                std::printf("window summary: %s\n", ui.messages.back().text.c_str());
        }
    }
    std::printf("search of %zu signatures, engine: %7.2f s\n", signatures, engineSearch);
    std::printf("search of %zu signatures, window: %7.2f s  (%.2fx the engine; goal 1.5x)\n", signatures, windowSearch,
                windowSearch / engineSearch);

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
