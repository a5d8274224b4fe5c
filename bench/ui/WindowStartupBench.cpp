// Starts the main window over a catalog list of 10 databases holding 1,000,000 file entries in
// all, then closes it, saving every database, and prints the figures.
// Goals: start-up to the window shown under 2 s; closing with saving under 5 s. Both are mostly
// the engine's own load and save (compare DatabaseFileBench).
#include "BenchTiming.h"
#include "PictureEntries.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
#include "ui/frame/TfMain.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/services/UiServices.h"
#include "ui/util/UnattendedServices.h"
#include "util/FakeDrive.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

using qvbench::Seconds;

constexpr int kDatabases = 10;
constexpr int kFoldersPerDatabase = 100;
constexpr int kFilesPerFolder = 1000;

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path folder = qvbench::MakeTempFolder("qvbench-window");
    std::filesystem::create_directory(folder / "prog");
    qv::FakeDriveTableScope drives({qvtest::Drive('C', folder.string(), qv::DRIVE_FIXED)});
    gWorldGlobal::Initialize("C:\\prog\\quorvane");

    QApplication app(argc, argv);
    qv::PrepareApplication();
    qvtest::UnattendedServices services;
    qv::UiServicesScope scope(services);

    {
        TTWCatalogManager manager;
        std::mt19937 random(2024);
        for (int i = 0; i < kDatabases; ++i) {
            TTWCatalog* db = manager.AddCatalog();
            db->Name = "Pictures " + std::to_string(i);
            db->FileName = "C:\\prog\\pictures" + std::to_string(i) + ".qdb";
            qvbench::AddAnalysedPictures(*db, "C:\\Pictures" + std::to_string(i), kFoldersPerDatabase, kFilesPerFolder,
                                         random);
        }
        manager.SaveToFile("C:\\prog\\default.twc");
    }

    // The engine alone: load the list with every database, save them all.
    double engineLoad = 0;
    double engineSave = 0;
    {
        TTWCatalogManager manager;
        const auto loadBegin = qvbench::Clock::now();
        manager.LoadFromFile("C:\\prog\\default.twc");
        engineLoad = Seconds(loadBegin);
        const auto saveBegin = qvbench::Clock::now();
        manager.SaveToFile("C:\\prog\\default.twc");
        engineSave = Seconds(saveBegin);
    }

    const auto startBegin = qvbench::Clock::now();
    std::unique_ptr<TfMain> window = qv::CreateMainWindow();
    window->show();
    QApplication::processEvents();
    const double start = Seconds(startBegin);
    const int files = window->Manager().CountItems().Files;

    const auto closeBegin = qvbench::Clock::now();
    window->close();
    QApplication::processEvents();
    window.reset();
    const double close = Seconds(closeBegin);

    std::printf("catalog list: %d databases, %d file entries\n", kDatabases, files);
    std::printf("start-up to the window shown: %.3f s (goal under 2 s); the engine's load alone: %.3f s\n", start,
                engineLoad);
    std::printf("close with saving every database: %.3f s (goal under 5 s); the engine's save alone: %.3f s\n", close,
                engineSave);
    std::filesystem::remove_all(folder);
    return 0;
}
