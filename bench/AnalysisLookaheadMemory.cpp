// Analyses a folder of 200 pictures of 64 MiB each (a 12-megapixel JPEG padded behind its end
// marker, the others hard links to it) and prints the growth of the process's peak memory: with
// workers reading ahead it must stay within the look-ahead's bound on held content, plus what
// the decoders use, however many files wait.
//   AnalysisLookaheadMemory [FILES [WORKERS]]   (default 200 files, as many workers as cores)
#include "engine/picture/AnalysisPipeline.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "BenchPhotos.h"
#include "BenchTiming.h"
#include "PictureWriter.h"
#include "util/FakeDrive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::size_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
    return 0;
}

// Peak memory growth of one analysis of everything, in bytes.
std::size_t PeakGrowth(TTWCatalogManager& manager, TTWFolderNode* folder, int workers, double& seconds)
{
    for (TTWFileNode* f = folder->FirstFile; f != nullptr; f = f->Next) {
        f->CRC = 0;
        f->Signature.Reset();
    }
    manager.SetAnalysisWorkers(workers);
    const std::size_t before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const auto start = qvbench::Clock::now();
    manager.AnalyzeAll(true, true);
    seconds = qvbench::Seconds(start);
    const std::size_t peak = StatusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int workers = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(qv::AnalysisPipeline::DefaultWorkers());
    const fs::path top = qvbench::MakeTempFolder("qvbench-lookahead");
    fs::create_directories(top / "Big");
    std::vector<std::uint8_t> bytes = qvtools::EncodeJpeg(qvbench::Photo(7), {92});
    const std::size_t picture = bytes.size();
    bytes.resize(qv::kKeptContentLimit, 0x5a); // the largest file still read whole
    qvtools::WriteFile((top / "Big/IMG_0000.JPG").string(), bytes);
    std::vector<std::uint8_t>().swap(bytes);
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        fs::create_hard_link(top / "Big/IMG_0000.JPG", top / "Big" / name);
    }

    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    TTWCatalogManager manager;
    int errors = 0;
    manager.OnAnalyzeFileError = [&](TTWFileNode*, bool, bool, const std::exception&) { ++errors; };
    TTWRootNode* root = manager.AddCatalog()->AddRoot();
    root->SetPath("C:\\Big");
    root->Refresh(true);

    std::printf("%d pictures of %zu MiB (a %.1f MB JPEG and padding)\n", count, qv::kKeptContentLimit / kMiB,
                static_cast<double>(picture) / 1e6);
    double seconds = 0;
    const std::size_t single = PeakGrowth(manager, root->RootFolder, 0, seconds);
    std::printf("file by file:      peak memory +%6.1f MiB  (%.1f s)\n", static_cast<double>(single) / kMiB, seconds);
    const std::size_t ahead = PeakGrowth(manager, root->RootFolder, workers, seconds);
    std::printf("%2d workers ahead:  peak memory +%6.1f MiB  (%.1f s); bound on held content %zu MiB\n", workers,
                static_cast<double>(ahead) / kMiB, seconds, qv::AnalysisPipeline::kAheadBytes / kMiB);
    if (errors != 0 || manager.Counts.Analyzed != count)
        std::fprintf(stderr, "%d errors, %d analysed\n", errors, manager.Counts.Analyzed);

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
