// Peak memory of an analysis with workers reading and decoding ahead, against the analysis file
// by file, on three folders (in each, one file and hard links to it):
// - pictures of 64 MiB each (a 12-megapixel JPEG padded behind its end marker): the content held
//   ahead stays within the look-ahead's bound, however many files wait;
// - eight 2^28-pixel GIFs: decoding one takes a byte per pixel, 256 MiB, which with its content
//   is more than the bound, so each is analysed in place, alone;
// - ten 48-megapixel GIFs: each fits within the bound, so workers decode several at a time.
// Goal: with workers, the peak within the file-by-file peak + 512 MiB, and every file's results
// (CRC, size, signature, error) the same as file by file.
//   AnalysisLookaheadMemory [FILES [WORKERS]]   (default 200 padded files, as many workers as cores)
#include "engine/picture/AnalysisPipeline.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "BenchAnalysis.h"
#include "BenchPhotos.h"
#include "BenchTiming.h"
#include "PictureWriter.h"
#include "util/FakeDrive.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kGoalAbove = 512 * kMiB;

// count names in folder: the first file written by make, the others hard links to it.
void MakeFolder(const fs::path& folder, const char* extension, int count,
                const std::function<void(const fs::path&)>& make)
{
    fs::create_directories(folder);
    const fs::path first = folder / (std::string("P_0000") + extension);
    qvbench::InChild([&] { make(first); });
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "P_%04d%s", i, extension);
        fs::create_hard_link(first, folder / name);
    }
}

// A smooth picture of palette indices with shapes, as a large scan compresses.
void WriteLargeGif(const fs::path& path, int width, int height)
{
    std::vector<qvtools::Rgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                static_cast<std::uint8_t>((i * 7) & 255)};
    qvtools::WriteGifRows(path.string(), width, height, palette, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<std::uint8_t>((x / 97 + y / 89 + ((x / 1024) ^ (y / 1024)) * 37) & 255);
    });
}

struct Run
{
    std::size_t peak = 0; // growth over the memory before, in bytes
    double seconds = 0;
    std::map<std::string, std::string> results; // by path
};

// One analysis of everything in the manager's trees, with the given workers.
Run Analyse(TTWCatalogManager& manager, TTWFolderNode* folder, int workers)
{
    Run run;
    std::map<std::string, std::string> errors;
    manager.OnAnalyzeFileError = [&](TTWFileNode* f, bool, bool, const std::exception& e) {
        errors[f->GetFullPath()] = e.what();
    };
    for (TTWFileNode* f = folder->FirstFile; f != nullptr; f = f->Next) {
        f->CRC = 0;
        f->Signature.Reset();
    }
    manager.SetAnalysisWorkers(workers);
    const qvbench::PeakGrowth peak;
    const auto start = qvbench::Clock::now();
    manager.AnalyzeAll(true, true);
    run.seconds = qvbench::Seconds(start);
    run.peak = peak.Bytes();
    for (TTWFileNode* f = folder->FirstFile; f != nullptr; f = f->Next)
        run.results[f->GetFullPath()] = qvbench::AnalysisResult(*f) + " " + errors[f->GetFullPath()];
    return run;
}

// Analyses the folder file by file, then with workers, and prints both; false when the goal is missed.
bool Compare(const char* title, const std::string& drivePath, int workers)
{
    TTWCatalogManager manager;
    TTWRootNode* root = manager.AddCatalog()->AddRoot();
    root->SetPath(drivePath);
    root->Refresh(true);
    const Run single = Analyse(manager, root->RootFolder, 0);
    const Run ahead = Analyse(manager, root->RootFolder, workers);
    const bool same = single.results == ahead.results;
    const bool within = ahead.peak <= single.peak + kGoalAbove;
    std::printf("%s (%zu files)\n", title, single.results.size());
    std::printf("  file by file:      peak memory +%7.1f MiB  (%5.1f s)\n", static_cast<double>(single.peak) / kMiB,
                single.seconds);
    std::printf("  %2d workers ahead:  peak memory +%7.1f MiB  (%5.1f s); goal at most +%.1f MiB: %s; results %s\n",
                workers, static_cast<double>(ahead.peak) / kMiB, ahead.seconds,
                static_cast<double>(single.peak + kGoalAbove) / kMiB, within ? "met" : "NOT met",
                same ? "the same" : "DIFFERENT");
    if (!single.results.empty())
        std::printf("  first file: %s\n", single.results.begin()->second.substr(0, 80).c_str());
    std::fflush(stdout);
    return same && within;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int workers = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(qv::AnalysisPipeline::DefaultWorkers());
    const fs::path top = qvbench::MakeTempFolder("qvbench-lookahead");
    std::printf("writing the pictures into %s ...\n", top.c_str());
    std::fflush(stdout);
    MakeFolder(top / "Padded", ".JPG", count, [](const fs::path& path) {
        std::vector<std::uint8_t> bytes = qvtools::EncodeJpeg(qvbench::Photo(7), {92});
        bytes.resize(qv::kKeptContentLimit, 0x5a); // the largest file still read whole
        qvtools::WriteFile(path.string(), bytes);
    });
    MakeFolder(top / "Huge", ".GIF", 8, [](const fs::path& path) { WriteLargeGif(path, 16384, 16384); });
    MakeFolder(top / "Large", ".GIF", 10, [](const fs::path& path) { WriteLargeGif(path, 8000, 6000); });
    std::printf("sizes: padded %.1f MB, 2^28-pixel GIF %.1f MB, 48-megapixel GIF %.1f MB\n",
                static_cast<double>(fs::file_size(top / "Padded/P_0000.JPG")) / 1e6,
                static_cast<double>(fs::file_size(top / "Huge/P_0000.GIF")) / 1e6,
                static_cast<double>(fs::file_size(top / "Large/P_0000.GIF")) / 1e6);

    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    std::printf("look-ahead bound %zu MiB\n", qv::AnalysisPipeline::kAheadBytes / kMiB);
    bool met = Compare("64 MiB files (12-megapixel JPEG and padding)", "C:\\Padded", workers);
    met = Compare("2^28-pixel GIFs (16384 x 16384)", "C:\\Huge", workers) && met;
    met = Compare("48-megapixel GIFs (8000 x 6000)", "C:\\Large", workers) && met;
    std::printf("goal: %s\n", met ? "met" : "NOT met");

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
