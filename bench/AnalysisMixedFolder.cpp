// One analysis with workers over a folder of 12-megapixel JPEGs, BMPs and GIFs, against the same
// folder cut in eighths, each eighth analysed file by file in a child process of its own, all
// eight side by side: the cores are the same, so only idle cores can make the first slower.
// Goals: the analysis with workers within 1.2x of the eighths side by side, with its peak memory
// within the file-by-file peak (the largest of the eighths') + 512 MiB, and every file's results
// the same. Several rounds alternate the two; the best of each is compared.
//   AnalysisMixedFolder [ROUNDS [WORKERS]]   (default 3 rounds, 8 workers)
#include "platform/DriveTable.h"

#include "BenchAnalysis.h"
#include "BenchPhotos.h"
#include "BenchTiming.h"
#include "PictureWriter.h"
#include "util/FakeDrive.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kGoalAbove = 512 * kMiB;
constexpr double kGoalRatio = 1.2;
constexpr int kParts = 8;
// Per eighth: 6 JPEGs, 2 BMPs and 2 GIFs, in the order of their names.
constexpr const char* kKinds[] = {"JPG", "BMP", "JPG", "GIF", "JPG", "JPG", "BMP", "JPG", "GIF", "JPG"};

void WritePicture(const fs::path& path, const std::string& kind, unsigned seed)
{
    const qv::Bitmap photo = qvbench::Photo(seed);
    if (kind == "JPG") {
        qvtools::WriteFile(path.string(), qvtools::EncodeJpeg(photo, {92}));
    } else if (kind == "BMP") {
        qvtools::WriteFile(path.string(), qvtools::EncodeBmp(photo));
    } else {
        const qvtools::IndexedImage indexed = qvtools::Quantized(photo);
        qvtools::WriteFile(path.string(), qvtools::EncodeGif(indexed.width, indexed.height, indexed.palette,
                                                             {{0, 0, indexed, false, false}}));
    }
}

// The folder "Mixed" with the eighths "Part0" ... "Part7", written on a few threads.
void MakeFolder(const fs::path& top)
{
    std::vector<std::pair<fs::path, std::string>> files;
    for (int part = 0; part < kParts; ++part) {
        const fs::path folder = top / "Mixed" / ("Part" + std::to_string(part));
        fs::create_directories(folder);
        int n = 0;
        for (const char* kind : kKinds) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%02d.%s", n++, kind);
            files.emplace_back(folder / name, kind);
        }
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 8u); ++t)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++)
                WritePicture(files[i].first, files[i].second, static_cast<unsigned>(i));
        });
    for (auto& t : threads)
        t.join();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int workers = argc > 2 ? std::max(2, std::atoi(argv[2])) : 8;
    const fs::path top = qvbench::MakeTempFolder("qvbench-mixed");
    std::printf("writing %d pictures of %d x %d into %s ...\n", kParts * static_cast<int>(std::size(kKinds)),
                qvbench::kPhotoWidth, qvbench::kPhotoHeight, top.c_str());
    std::fflush(stdout);
    const auto made = qvbench::Clock::now();
    qvbench::InChild([&] { MakeFolder(top); });
    std::map<std::string, std::uintmax_t> sizes;
    for (const auto& e : fs::recursive_directory_iterator(top / "Mixed"))
        if (e.is_regular_file())
            sizes[e.path().extension().string()] += e.file_size();
    std::printf("made in %.1f s; per file on average: JPEG %.1f MB, BMP %.1f MB, GIF %.1f MB\n", qvbench::Seconds(made),
                static_cast<double>(sizes[".JPG"]) / (6.0 * kParts) / 1e6,
                static_cast<double>(sizes[".BMP"]) / (2.0 * kParts) / 1e6,
                static_cast<double>(sizes[".GIF"]) / (2.0 * kParts) / 1e6);

    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    int errors = 0;
    std::vector<std::string> parts;
    for (int part = 0; part < kParts; ++part)
        parts.push_back("C:\\Mixed\\Part" + std::to_string(part));
    qvbench::AnalysisRun bestAhead;
    qvbench::AnalysisRun bestEighths;
    bestAhead.seconds = bestEighths.seconds = 1e300;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
        const qvbench::AnalysisRun eighths = qvbench::FoldersSideBySide(top, parts, &errors);
        const qvbench::AnalysisRun ahead = qvbench::AnalyseFolder("C:\\Mixed", workers, &errors);
        same = same && ahead.results == eighths.results && ahead.results.size() == kParts * std::size(kKinds);
        std::printf("round %d: %d workers %.2f s (peak +%.0f MiB); eighths side by side %.2f s (peak of one +%.0f "
                    "MiB); ratio %.2f\n",
                    round + 1, workers, ahead.seconds, static_cast<double>(ahead.peak) / kMiB, eighths.seconds,
                    static_cast<double>(eighths.peak) / kMiB, ahead.seconds / eighths.seconds);
        std::fflush(stdout);
        if (ahead.seconds < bestAhead.seconds)
            bestAhead.seconds = ahead.seconds;
        bestAhead.peak = std::max(bestAhead.peak, ahead.peak);
        if (eighths.seconds < bestEighths.seconds)
            bestEighths.seconds = eighths.seconds;
        bestEighths.peak = std::max(bestEighths.peak, eighths.peak);
    }
    const double ratio = bestAhead.seconds / bestEighths.seconds;
    const bool within = bestAhead.peak <= bestEighths.peak + kGoalAbove;
    std::printf("best: %d workers %.2f s, eighths side by side %.2f s: %.2fx (goal at most %.1fx): %s\n", workers,
                bestAhead.seconds, bestEighths.seconds, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "NOT met");
    std::printf("peak memory: %d workers +%.0f MiB, file by file +%.0f MiB; goal at most +%.0f MiB: %s\n", workers,
                static_cast<double>(bestAhead.peak) / kMiB, static_cast<double>(bestEighths.peak) / kMiB,
                static_cast<double>(bestEighths.peak + kGoalAbove) / kMiB, within ? "met" : "NOT met");
    std::printf("results: %s; %d errors\n", same ? "the same" : "DIFFERENT", errors);

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
