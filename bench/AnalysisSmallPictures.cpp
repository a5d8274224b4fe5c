// Folders of small pictures, as thumbnails and web pictures are: distinct 320 x 240 JPEGs of about
// 20 KB ("jpeg"), or distinct small BMPs and GIFs of 96 x 96 to 320 x 240 in turn ("bmpgif"),
// cut in eighths. Each round analyses the folder with one worker (file by file), with the workers
// given, and as eighths each analysed file by file in a child process of its own, all eight side
// by side (the cores are the same, so only idle cores or a cost shared by the threads of one
// process make the workers slower). Here the cost of each file beside its decoding shows: the
// walk, the reader, the hand-offs between threads and the memory each content takes.
// Goals, with 8 workers: at least 3.5x the one worker, at most 0.75x the eighths side by side,
// and every file's results the same. The best of the rounds is compared; processor seconds are
// printed beside each time, a steadier figure on a busy machine.
//   AnalysisSmallPictures [jpeg|bmpgif [FILES [ROUNDS [WORKERS]]]]   (default jpeg 4000 5 8)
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
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 8;
constexpr double kGoalSpeedUp = 3.5;
constexpr double kGoalRatio = 0.75;

// A photo-like picture with grain, so that a JPEG of it is as large as a real one of its size.
qv::Bitmap GrainyPicture(int width, int height, unsigned seed)
{
    qv::Bitmap b = qvtools::PhotoLikePicture(width, height, seed);
    std::uint32_t rng = 2463534242u ^ (seed * 2654435761u);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.row(y);
        for (int i = 0; i < width * 3; ++i)
            p[i] = static_cast<std::uint8_t>(
                std::clamp(p[i] + static_cast<int>(qvbench::NextRandom(rng) % 17) - 8, 0, 255));
    }
    return b;
}

void WritePicture(const fs::path& folder, bool jpeg, int i)
{
    char name[32];
    if (jpeg) {
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
        qvtools::WriteFile((folder / name).string(),
                           qvtools::EncodeJpeg(GrainyPicture(320, 240, static_cast<unsigned>(i)), {90}));
        return;
    }
    static constexpr int kSizes[][2] = {{320, 240}, {160, 120}, {96, 96}, {240, 320}};
    const auto& size = kSizes[(i / 2) % std::size(kSizes)];
    const qv::Bitmap picture = GrainyPicture(size[0], size[1], static_cast<unsigned>(i));
    if (i % 2 == 0) {
        std::snprintf(name, sizeof name, "IMG_%05d.BMP", i);
        qvtools::WriteFile((folder / name).string(), qvtools::EncodeBmp(picture));
    } else {
        std::snprintf(name, sizeof name, "IMG_%05d.GIF", i);
        const qvtools::IndexedImage indexed = qvtools::Quantized(picture);
        qvtools::WriteFile((folder / name).string(), qvtools::EncodeGif(indexed.width, indexed.height, indexed.palette,
                                                                        {{0, 0, indexed, false, false}}));
    }
}

// The folder "Small" with the eighths "Part0" ... "Part7", written on a few threads.
void MakeFolder(const fs::path& top, bool jpeg, int count)
{
    for (int part = 0; part < kParts; ++part)
        fs::create_directories(top / "Small" / ("Part" + std::to_string(part)));
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 8u); ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                WritePicture(top / "Small" / ("Part" + std::to_string(i * kParts / count)), jpeg, i);
        });
    for (auto& t : threads)
        t.join();
}

void Keep(qvbench::AnalysisRun& best, const qvbench::AnalysisRun& run)
{
    if (best.results.empty() || run.seconds < best.seconds) {
        best.seconds = run.seconds;
        best.cpuSeconds = run.cpuSeconds;
    }
    best.results = run.results;
}

} // namespace

int main(int argc, char** argv)
{
    const bool jpeg = argc < 2 || std::strcmp(argv[1], "bmpgif") != 0;
    const int count = argc > 2 ? std::max(kParts, std::atoi(argv[2])) : 4000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int workers = argc > 4 ? std::max(2, std::atoi(argv[4])) : 8;
    const fs::path top = qvbench::MakeTempFolder("qvbench-small");
    std::printf("writing %d %s into %s ...\n", count, jpeg ? "320 x 240 JPEGs" : "small BMPs and GIFs", top.c_str());
    std::fflush(stdout);
    const auto made = qvbench::Clock::now();
    qvbench::InChild([&] { MakeFolder(top, jpeg, count); });
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(top / "Small"))
        if (e.is_regular_file())
            bytes += e.file_size();
    std::printf("made in %.1f s; %.1f KB per file on average\n", qvbench::Seconds(made),
                static_cast<double>(bytes) / count / 1e3);

    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    std::vector<std::string> parts;
    for (int part = 0; part < kParts; ++part)
        parts.push_back("C:\\Small\\Part" + std::to_string(part));
    int errors = 0;
    qvbench::AnalysisRun bestOne;
    qvbench::AnalysisRun bestAhead;
    qvbench::AnalysisRun bestEighths;
    bool same = true;
    const auto sameAs = [&](const qvbench::AnalysisRun& a, const qvbench::AnalysisRun& b) {
        return a.results == b.results && a.results.size() == static_cast<std::size_t>(count);
    };
    for (int round = 0; round < rounds; ++round) {
        const qvbench::AnalysisRun eighths = qvbench::FoldersSideBySide(top, parts, &errors);
        const qvbench::AnalysisRun one = qvbench::AnalyseFolder("C:\\Small", 1, &errors);
        const qvbench::AnalysisRun ahead = qvbench::AnalyseFolder("C:\\Small", workers, &errors);
        same = same && sameAs(one, ahead) && sameAs(one, eighths);
        std::printf("round %d: 1 worker %.3f s (cpu %.2f s); %d workers %.3f s (cpu %.2f s); eighths side by side "
                    "%.3f s (cpu %.2f s); %.2fx one worker, %.2fx the eighths\n",
                    round + 1, one.seconds, one.cpuSeconds, workers, ahead.seconds, ahead.cpuSeconds, eighths.seconds,
                    eighths.cpuSeconds, one.seconds / ahead.seconds, ahead.seconds / eighths.seconds);
        std::fflush(stdout);
        Keep(bestOne, one);
        Keep(bestAhead, ahead);
        Keep(bestEighths, eighths);
    }
    const double speedUp = bestOne.seconds / bestAhead.seconds;
    const double ratio = bestAhead.seconds / bestEighths.seconds;
    std::printf("best: 1 worker %.3f s, %d workers %.3f s, eighths side by side %.3f s\n", bestOne.seconds, workers,
                bestAhead.seconds, bestEighths.seconds);
    std::printf("%d workers: %.2fx one worker (goal at least %.1fx): %s\n", workers, speedUp, kGoalSpeedUp,
                speedUp >= kGoalSpeedUp ? "met" : "NOT met");
    std::printf("%d workers: %.2fx the eighths side by side (goal at most %.2fx): %s\n", workers, ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "NOT met");
    std::printf("processor time per file: 1 worker %.0f us, %d workers %.0f us, eighths %.0f us\n",
                1e6 * bestOne.cpuSeconds / count, workers, 1e6 * bestAhead.cpuSeconds / count,
                1e6 * bestEighths.cpuSeconds / count);
    std::printf("results: %s; %d errors\n", same ? "the same" : "DIFFERENT", errors);

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
