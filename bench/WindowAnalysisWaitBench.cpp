// How long the window goes without handling its events while an analysis with workers waits for
// slow pictures (progressive 18-megapixel JPEGs, each several tenths of a second to decode):
// "analyse all" through the shown window, offscreen, with a 10 ms timer whose longest gap from the
// first file's start to the last file's is measured. Goal: below 300 ms with 2 or more workers.
// The same run with the window's wait handler unbound shows what waiting cost before.
//   WindowAnalysisWaitBench [PHOTOS [WORKERS ...]]   (defaults 24, and 2 and as many as cores)

#include "BenchTiming.h"
#include "PictureWriter.h"
#include "util/FakeDrive.h"

#include "engine/picture/AnalysisPipeline.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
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

constexpr double kGoalSeconds = 0.300;
// Only the first four files are encoded. Every later one is a hard link to one of them, so a long
// list of slow pictures costs four encodings.
constexpr int kDistinctPhotos = 4;

struct Pause
{
    double longest = 0; // seconds without the window handling its timer
    double seconds = 0; // the whole command
    int files = 0;
};

// Each call builds its own window and manager, so the two runs being compared start alike. The
// figures are read as soon as the command returns.
Pause AnalyseThroughWindow(int workers, bool waitHandler)
{
    Pause result;
    std::unique_ptr<TfMain> window = qv::CreateMainWindow();
    window->show();
    QApplication::processEvents();
    TTWCatalogManager& manager = window->Manager();
    manager.SetAnalysisWorkers(workers);
    // Must come after the window is created and before the command is triggered, as the handler
    // belongs to this window's manager.
    if (!waitHandler)
        manager.OnAnalysisWait = nullptr;
    std::vector<Clock::time_point> fileStarts;
    // The capture copies the window's own handler before the assignment replaces it, so the
    // wrapper notes the time and then calls on. The flag d is passed by reference, so what the
    // inner handler writes still reaches the engine.
    manager.OnAnalyzeFile = [&, inner = manager.OnAnalyzeFile](TTWFileNode* f, bool a, bool b, bool& d) {
        fileStarts.push_back(Clock::now());
        inner(f, a, b, d);
    };
    // Leaves the run with the Slow database alone, whatever catalogs the new window began with.
    window->Manager().ClearCatalogs();
    TTWCatalog* db = manager.AddCatalog();
    db->Name = "Slow";
    db->FileName = "C:\\prog\\slow.qdb";
    TTWRootNode* root = db->AddRoot();
    root->IncludeSubfolders = true;
    root->FolderType = ftStandard;
    root->SetPath("C:\\Slow");
    window->Databases().RefreshDatabaseTree();

    std::vector<Clock::time_point> ticks;
    // Room for about 655 seconds of 10 ms ticks, so that growing the vector does not disturb the
    // timing.
    ticks.reserve(65536);
    QTimer ticker;
    ticker.setInterval(10);
    // A tick is recorded only when the event loop gets to run, so the distance between two ticks
    // shows how long the window was held up.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    ticker.start();
    const auto start = Clock::now();
    window->findChild<QAction*>("taAnalyzeAll")->trigger();
    result.seconds = qvbench::Seconds(start);
    result.files = static_cast<int>(fileStarts.size());

    const auto span = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    if (!fileStarts.empty()) {
        // Counting starts at the first file, so a wait before the first tick is included.
        Clock::time_point last = fileStarts.front();
        for (const Clock::time_point t : ticks) {
            if (t < fileStarts.front())
                continue;
            // The end is clipped to the last file's start. With files starting between 0 and 1000
            // ms and ticks at 10, 400 and 1010, the gaps are 10, 390 and 600 ms, and 600 is kept.
            result.longest = std::max(result.longest, span(last, std::min(t, fileStarts.back())));
            if (t > fileStarts.back())
                break;
            last = t;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. Qt reads the variable when the
    // QApplication is constructed, so this has to come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // With one photo the first and last starts would coincide and leave no span to measure, hence
    // at least two.
    const int photos = argc > 1 ? std::max(2, std::atoi(argv[1])) : 24;
    std::vector<int> workerCounts;
    for (int i = 2; i < argc; ++i)
        workerCounts.push_back(std::max(2, std::atoi(argv[i])));
    // Where the default is 2 or fewer workers, the list holds 2 twice and that count is measured
    // twice.
    if (workerCounts.empty())
        workerCounts = {2, static_cast<int>(std::max(2u, qv::AnalysisPipeline::DefaultWorkers()))};

    QApplication app(argc, argv);
    const fs::path top = qvbench::MakeTempFolder("qvbench-window-wait");
    fs::create_directories(top / "Slow");
    fs::create_directories(top / "prog");
    std::printf("making %d progressive JPEGs of 5184 x 3456 (%d distinct, the others hard links)...\n", photos,
                kDistinctPhotos);
    std::fflush(stdout);
    qvtools::JpegOptions progressive;
    progressive.progressive = true;
    progressive.quality = 92;
    for (int i = 0; i < photos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        if (i < kDistinctPhotos) {
            qvtools::WriteFile(
                (top / "Slow" / name).string(),
                qvtools::EncodeJpeg(qvtools::PhotoLikePicture(5184, 3456, static_cast<unsigned>(i)), progressive));
        } else {
            char first[32];
            // Photo 6 links to IMG_0002.JPG, for example. The ascending loop guarantees that the
            // target has already been written.
            std::snprintf(first, sizeof first, "IMG_%04d.JPG", i % kDistinctPhotos);
            fs::create_hard_link(top / "Slow" / first, top / "Slow" / name);
        }
    }
    // Maps C: to the temporary folder, so C:\Slow and C:\prog are the two folders created above.
    // It must be in place before anything uses a C: path.
    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    gWorldGlobal::Initialize("C:\\prog\\quorvane");
    qv::PrepareApplication();
    qvtest::ScriptedUiServices ui;
    qv::UiServicesScope services(ui);

    bool met = true;
    for (const int workers : workerCounts) {
        const Pause with = AnalyseThroughWindow(workers, true);
        const Pause without = AnalyseThroughWindow(workers, false);
        // Only the run with the handler counts towards the goal, and one worker count that misses
        // it settles the result for all.
        met = met && with.longest < kGoalSeconds;
        std::printf("%2d workers: longest pause %5.0f ms (%d files in %.1f s); without the wait handler %5.0f ms\n",
                    workers, with.longest * 1000, with.files, with.seconds, without.longest * 1000);
        std::fflush(stdout);
    }
    std::printf("goal: longest pause below %.0f ms: %s\n", kGoalSeconds * 1000, met ? "met" : "NOT met");

    // With an error code, a failed removal does not throw. The exit status is 0 whether or not the
    // goal was met.
    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
