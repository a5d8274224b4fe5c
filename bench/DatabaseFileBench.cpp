// Saves and loads a database of 1,000,000 file entries with signatures and prints the figures.
// Goals: load under 1.5 s, save under 4 s.
#include "BenchTiming.h"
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
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Fill(TTWCatalog& db, int folders, int filesPerFolder)
{
    std::mt19937 random(2024);
    db.Name = "bench";
    TTWRootNode* root = db.AddRoot();
    root->Path = "C:\\Pictures";
    root->Drive = "C:";
    root->DriveType = 3;
    root->RootFolder->Name = root->Path;
    for (int d = 0; d < folders; ++d) {
        TTWFolderNode* folder = root->RootFolder->AddFolder("Album " + std::to_string(2000 + d));
        for (int f = 0; f < filesPerFolder; ++f) {
            TTWFileNode* file = folder->AddFile("IMG_" + std::to_string(10000 + f) + ".JPG");
            file->Size = static_cast<std::int32_t>(200000 + random() % 5000000);
            file->CRC = static_cast<std::int32_t>(random());
            file->Date = 40000 + (random() % 8000) + (random() % 86400) / 86400.0;
            file->Width = 4000;
            file->Height = 3000;
            file->Ratio = 4000.0 / 3000.0;
            // A smooth picture: neighbouring cells mostly share a level.
            std::uint8_t* cells = file->Signature.Create();
            unsigned level = random() % 4;
            for (int i = 0; i < 100; ++i) {
                if (random() % 4 == 0)
                    level = random() % 4;
                cells[i] = static_cast<std::uint8_t>(level);
            }
        }
    }
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    qv::FakeDriveTableScope drives({qvtest::Drive('C', folder, qv::DRIVE_FIXED)});

    constexpr int kFolders = 1000;
    constexpr int kFiles = 1000;
    {
        TTWCatalog db(nullptr);
        Fill(db, kFolders, kFiles);

        const double saveCpuStart = CpuSeconds();
        const auto saveStart = std::chrono::steady_clock::now();
        db.SaveToFile("C:\\bench.qdb");
        const double save = Seconds(saveStart);
        const double saveCpu = CpuSeconds() - saveCpuStart;
        const double fileMB = static_cast<double>(std::filesystem::file_size(folder + "/bench.qdb")) / 1e6;

        TTWCatalog loaded(nullptr);
        const double loadCpuStart = CpuSeconds();
        const auto loadStart = std::chrono::steady_clock::now();
        loaded.LoadFromFile("C:\\bench.qdb");
        const double load = Seconds(loadStart);
        const double loadCpu = CpuSeconds() - loadCpuStart;
        loaded.UpdateCounts();

        // A file record is 160 bytes of content with its signature.
        const double contentMB = 160.0 * kFolders * kFiles / 1e6;
        std::printf("entries: %d files in %d folders (%d loaded back), %u hardware threads\n", kFolders * kFiles,
                    kFolders, loaded.Counts.Files, std::thread::hardware_concurrency());
        std::printf("file: %.1f MB compressed, about %.0f MB of content\n", fileMB, contentMB);
        std::printf("save: %.3f s (goal under 4 s), %.1f MB/s of content, %.1f MB/s of file, %.2f s processor time\n",
                    save, contentMB / save, fileMB / save, saveCpu);
        std::printf("load: %.3f s (goal under 1.5 s), %.1f MB/s of content, %.1f MB/s of file, %.2f s processor "
                    "time\n",
                    load, contentMB / load, fileMB / load, loadCpu);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
