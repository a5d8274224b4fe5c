// Analyses a folder of 12-megapixel JPEG photos (made here in a temporary folder from varied
// content: gradients, shapes, fine texture and sensor-like grain) and prints files per second
// beside a bare libjpeg decode of the same files at the same reduced scale, in the same run.
// Goal: the whole analysis (CRC-32 plus signature) within 1.3x of the bare decode. Each figure
// is the best of several warm runs.
//   AnalysisSpeed [FILES]   (default 200)
#include "engine/picture/JpegReader.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "BenchTiming.h"
#include "PictureWriter.h"
#include "util/FakeDrive.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 3;

using qvbench::Clock;
using qvbench::Seconds;

std::uint32_t Next(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A photo-like picture: a sky-to-ground gradient, a few soft shapes, a striped region of fine
// detail and per-pixel grain, all chosen from the seed.
qv::Bitmap Photo(unsigned seed)
{
    std::uint32_t rng = 2463534242u ^ (seed * 2654435761u);
    const auto any = [&](int n) { return static_cast<int>(Next(rng) % static_cast<std::uint32_t>(n)); };
    qv::Bitmap b(kWidth, kHeight);
    int top[3];
    int bottom[3];
    for (int c = 0; c < 3; ++c) {
        top[c] = any(256);
        bottom[c] = any(256);
    }
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = b.row(y);
        for (int x = 0; x < kWidth; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((top[c] * (kHeight - y) + bottom[c] * y) / kHeight);
    }
    const int shapes = 4 + any(8);
    for (int s = 0; s < shapes; ++s) {
        const int cx = any(kWidth);
        const int cy = any(kHeight);
        const int r = 100 + any(900);
        const int colour[3] = {any(256), any(256), any(256)};
        for (int y = std::max(0, cy - r); y < std::min(kHeight, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(kWidth, cx + r); ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > r * r)
                    continue;
                std::uint8_t* p = b.pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((colour[c] * 3 + p[c]) / 4);
            }
    }
    // Foliage-like detail: stripes whose period changes across the region.
    const int x0 = any(kWidth / 2);
    const int y0 = any(kHeight / 2);
    for (int y = y0; y < y0 + kHeight / 2; ++y)
        for (int x = x0; x < x0 + kWidth / 2; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            const int v = ((x * (3 + y % 7) + y * 5) / 4) % 40 - 20;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + v, 0, 255));
        }
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = b.row(y);
        for (int i = 0; i < kWidth * 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(p[i] + static_cast<int>(Next(rng) % 21) - 10, 0, 255));
    }
    return b;
}

fs::path MakePhotos(int count)
{
    const fs::path top = qvbench::MakeTempFolder("qvbench-analysis");
    const fs::path folder = top / "Photos";
    fs::create_directories(folder);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                char name[32];
                std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
                qvtools::WriteFile((folder / name).string(),
                                   qvtools::EncodeJpeg(Photo(static_cast<unsigned>(i)), {92}));
            }
        });
    for (auto& w : workers)
        w.join();
    return top;
}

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
    std::printf("making %d photos of %d x %d...\n", count, kWidth, kHeight);
    const auto made = Clock::now();
    const fs::path top = MakePhotos(count);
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
    const double analysis = qvbench::Best(kRuns, [&] {
        ForgetResults(root->RootFolder);
        const auto start = Clock::now();
        manager.AnalyzeAll(true, true);
        return Seconds(start);
    });
    const double signatureOnly = qvbench::Best(kRuns, [&] {
        ForgetResults(root->RootFolder);
        const auto start = Clock::now();
        manager.AnalyzeAll(false, true);
        return Seconds(start);
    });
    if (errors != 0 || manager.Counts.Files != count)
        std::fprintf(stderr, "%d errors, %d files\n", errors, manager.Counts.Files);

    std::printf("bare libjpeg decode at 1/8:   %7.1f files/s\n", count / bare);
    std::printf("analysis, CRC and signature:  %7.1f files/s  (%.2fx the bare decode; goal 1.3x)\n", count / analysis,
                analysis / bare);
    std::printf("analysis, signature only:     %7.1f files/s  (%.2fx)\n", count / signatureOnly, signatureOnly / bare);

    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
