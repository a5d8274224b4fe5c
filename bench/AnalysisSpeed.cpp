// Analyses a folder of 12-megapixel JPEG photos (made here in a temporary folder from varied
// content: gradients, shapes, fine texture and sensor-like grain) and prints files per second
// beside a bare libjpeg decode of the same files at the same reduced scale, in the same run.
// Goals: on one core the whole analysis (CRC-32 plus signature) within 1.3x of the bare decode;
// with workers reading and decoding ahead, at least 6x the one-core analysis on 8 cores and 80%
// of 8 bare decodes side by side, and 1.7x on 2 cores. Each figure is the best of several warm
// runs.
//   AnalysisSpeed [FILES [WORKERS...]]   (default 200 files; 2 and 8 workers)
#include "engine/picture/JpegReader.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "BenchPhotos.h"
#include "BenchTiming.h"
#include "util/FakeDrive.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 3;

using qvbench::Clock;
using qvbench::kPhotoHeight;
using qvbench::kPhotoWidth;
using qvbench::Seconds;

// libjpeg alone, as fast as it goes: the whole file read into memory, decoded from there at the
// scale the signature uses, rows dropped.
void BareDecode(const std::string& path, std::vector<unsigned char>& content, std::vector<JSAMPLE>& rows)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    content.resize(static_cast<std::size_t>(fs::file_size(path)));
    const std::size_t got = std::fread(content.data(), 1, content.size(), file);
    std::fclose(file);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, content.data(), got);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(
        qv::ChooseJpegScale(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), 50, 50));
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    rows.resize(stride * 4);
    JSAMPROW pointers[4] = {rows.data(), rows.data() + stride, rows.data() + 2 * stride, rows.data() + 3 * stride};
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, pointers, 4);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// The bare decode on `threads` threads side by side, each taking the next file.
double ParallelBareDecode(const std::vector<std::string>& files, unsigned threads)
{
    const auto start = Clock::now();
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            std::vector<unsigned char> content;
            std::vector<JSAMPLE> rows;
            for (std::size_t i = next++; i < files.size(); i = next++)
                BareDecode(files[i], content, rows);
        });
    for (auto& w : workers)
        w.join();
    return Seconds(start);
}

void ForgetResults(TTWFolderNode* folder)
{
    for (TTWFileNode* f = folder->FirstFile; f != nullptr; f = f->Next) {
        f->CRC = 0;
        f->Signature.Reset();
        f->Width = f->Height = 0;
        f->Ratio = 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::vector<unsigned> workerCounts;
    for (int i = 2; i < argc; ++i)
        workerCounts.push_back(static_cast<unsigned>(std::max(1, std::atoi(argv[i]))));
    if (workerCounts.empty())
        workerCounts = {2, 8};
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    const auto made = Clock::now();
    const fs::path top = qvbench::MakePhotos(count, "qvbench-analysis");
    std::uintmax_t bytes = 0;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(top / "Photos")) {
        files.push_back(e.path().string());
        bytes += e.file_size();
    }
    std::sort(files.begin(), files.end());
    std::printf("made in %.1f s, %.1f MB per file on average\n", Seconds(made),
                static_cast<double>(bytes) / static_cast<double>(count) / 1e6);

    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    TTWCatalogManager manager;
    int errors = 0;
    manager.OnAnalyzeFileError = [&](TTWFileNode*, bool, bool, const std::exception& e) {
        if (errors++ == 0)
            std::fprintf(stderr, "analysis error: %s\n", e.what());
    };
    TTWRootNode* root = manager.AddCatalog()->AddRoot();
    root->SetPath("C:\\Photos");
    root->Refresh(true);

    std::vector<unsigned char> content;
    std::vector<JSAMPLE> rows;
    const double bare = qvbench::Best(kRuns, [&] {
        const auto start = Clock::now();
        for (const std::string& f : files)
            BareDecode(f, content, rows);
        return Seconds(start);
    });
    // The best time of the analysis of every file with the workers given.
    const auto timeAnalysis = [&](int workers, bool crc) {
        manager.SetAnalysisWorkers(workers);
        return qvbench::Best(kRuns, [&] {
            ForgetResults(root->RootFolder);
            const auto start = Clock::now();
            manager.AnalyzeAll(crc, true);
            return Seconds(start);
        });
    };
    const double analysis = timeAnalysis(0, true);
    const double signatureOnly = timeAnalysis(0, false);
    if (errors != 0 || manager.Counts.Files != count)
        std::fprintf(stderr, "%d errors, %d files\n", errors, manager.Counts.Files);

    std::printf("one core (%u hardware threads)\n", std::thread::hardware_concurrency());
    std::printf("bare libjpeg decode at 1/8:   %7.1f files/s\n", count / bare);
    std::printf("analysis, CRC and signature:  %7.1f files/s  (%.2fx the bare decode; goal 1.3x)\n", count / analysis,
                analysis / bare);
    std::printf("analysis, signature only:     %7.1f files/s  (%.2fx)\n", count / signatureOnly, signatureOnly / bare);

    for (const unsigned workers : workerCounts) {
        const double parallelBare = qvbench::Best(kRuns, [&] { return ParallelBareDecode(files, workers); });
        const double parallel = timeAnalysis(static_cast<int>(workers), true);
        if (errors != 0 || manager.Counts.Analyzed != count)
            std::fprintf(stderr, "%d errors, %d analysed\n", errors, manager.Counts.Analyzed);
        std::printf("%u workers\n", workers);
        std::printf("  %u bare decodes side by side: %7.1f files/s\n", workers, count / parallelBare);
        std::printf("  analysis, CRC and signature: %7.1f files/s  (%.2fx one core; %.0f%% of the bare decodes)\n",
                    count / parallel, analysis / parallel, 100.0 * parallelBare / parallel);
    }

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
