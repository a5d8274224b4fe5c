// Saves and loads a database of 1,000,000 file entries with signatures and prints the figures.
// Goals: load under 1.5 s, save under 4 s.
#include "BenchTiming.h"
#include "PictureEntries.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "util/FakeDrive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

using qvbench::Seconds;

// Processor time of all threads so far: on a shared machine it shows the work apart from waiting.
double CpuSeconds()
{
    rusage usage{};
    // RUSAGE_SELF adds up all threads of the process, so a difference of two readings can exceed
    // the wall time when work runs in parallel.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main()
{
    // mkdtemp replaces the six X characters in place, so afterwards this string holds the real
    // folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    // Maps C: to the scratch folder, so C:\bench.qdb below is bench.qdb in that folder. Declared
    // outside the inner block, it outlives both catalogs.
    qv::FakeDriveTableScope drives({qvtest::Drive('C', folder, qv::DRIVE_FIXED)});

    constexpr int kFolders = 1000;
    constexpr int kFiles = 1000;
    {
        TTWCatalog db(nullptr);
        // A fixed seed gives the same random sequence on each run, which keeps figures comparable.
        std::mt19937 random(2024);
        db.Name = "bench";
        qvbench::AddAnalysedPictures(db, "C:\\Pictures", kFolders, kFiles, random);

        // The processor clock is read outside the wall clock readings, so the timed wall interval
        // holds little besides the save itself.
        const double saveCpuStart = CpuSeconds();
        const auto saveStart = std::chrono::steady_clock::now();
        db.SaveToFile("C:\\bench.qdb");
        const double save = Seconds(saveStart);
        const double saveCpu = CpuSeconds() - saveCpuStart;
        const double fileMB = static_cast<double>(std::filesystem::file_size(folder + "/bench.qdb")) / 1e6;

        // Loading goes into a second, empty catalog while the first is still in memory, so the
        // load time does not include freeing the saved one.
        TTWCatalog loaded(nullptr);
        const double loadCpuStart = CpuSeconds();
        const auto loadStart = std::chrono::steady_clock::now();
        loaded.LoadFromFile("C:\\bench.qdb");
        const double load = Seconds(loadStart);
        const double loadCpu = CpuSeconds() - loadCpuStart;
        // Runs after both load clocks have been read, so the counting is not part of the load
        // figures.
        loaded.UpdateCounts();

        // A file record is 160 bytes of content with its signature.
        const double contentMB = 160.0 * kFolders * kFiles / 1e6;
        std::printf("entries: %d files in %d folders (%d loaded back), %u hardware threads\n", kFolders * kFiles,
                    kFolders, loaded.Counts.Files, std::thread::hardware_concurrency());
        std::printf("file: %.1f MB compressed, about %.0f MB of content\n", fileMB, contentMB);
        // Rates use decimal megabytes: 160 MB of content saved in 2 s prints 80 MB/s. The goals
        // are only printed; a slow run still returns 0.
        std::printf("save: %.3f s (goal under 4 s), %.1f MB/s of content, %.1f MB/s of file, %.2f s processor time\n",
                    save, contentMB / save, fileMB / save, saveCpu);
        std::printf("load: %.3f s (goal under 1.5 s), %.1f MB/s of content, %.1f MB/s of file, %.2f s processor "
                    "time\n",
                    load, contentMB / load, fileMB / load, loadCpu);
    }
    // Both catalogs have been destroyed by now, as their block has closed.
    std::filesystem::remove_all(folder);
    return 0;
}
