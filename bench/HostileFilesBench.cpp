// Time and peak memory of every hostile file as start-up or the analysis meets it, each in a
// fresh process of its own, and of real pictures at the sizes that must still analyse.
// Goal: each hostile file under 1 s and 300 MiB; the truncated baseline JPEG that the pixel cap
// admits, and the real pictures, are reported.
//
//     HostileFilesBench [--big] [folder ...]
//
// Without folders it writes the small generated set, takes the checked-in files and writes the
// real pictures into a scratch folder. Folders (say, of make-hostile.py) are measured as given.
#include "BenchTiming.h"
#include "PictureWriter.h"
#include "engine/picture/GreyPalette.h"
#include "engine/picture/PictureSignature.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "platform/DriveTable.h"
#include "platform/IniFile.h"
#include "util/FakeDrive.h"
#include "util/HostileFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMiB = 300;

// The work of one file, in the child: what start-up or the analysis does with it.
std::string Handle(const fs::path& file)
{
    qv::FakeDriveTableScope drives({qvtest::Drive('C', file.parent_path().string(), qv::DRIVE_FIXED)});
    const std::string path = "C:\\" + file.filename().string();
    const std::string ext = file.extension().string();
    try {
        if (ext == ".qdb") {
            TTWCatalog db(nullptr);
            db.LoadFromFile(path);
            return "loaded";
        }
        if (ext == ".twc") {
            TTWCatalogManager manager;
            manager.LoadFromFile(path);
            return "opened " + std::to_string(manager.Catalogs.Count());
        }
        if (ext == ".ini") {
            const qv::IniFile ini(path);
            return std::to_string(ini.ReadSections().size()) + " sections";
        }
        TSignature signature{};
        int width = 0;
        int height = 0;
        MakeSignature(signature, width, height, path, *GreyPalette);
        return "signature of " + std::to_string(width) + " x " + std::to_string(height);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

struct Figure
{
    double seconds = 0;
    double peakMiB = 0;
    std::string outcome;
};

// Runs this program on one file in a fresh process, so that its peak memory is the file's alone.
Figure Measure(const fs::path& file)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = qvbench::Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl("/proc/self/exe", "HostileFilesBench", "--one", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    Figure figure;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        figure.outcome.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    figure.seconds = qvbench::Seconds(start);
    figure.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        figure.outcome += " [process ended abnormally, status " + std::to_string(status) + "]";
    return figure;
}

// A 24-bit bottom-up BMP of width x height, written row by row (a 2^28-pixel one is 768 MiB).
void WriteLargeBmp(const fs::path& path, int width, int height)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint64_t size = 54 + std::uint64_t{stride} * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> header(54, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu)), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row.data() + 3 * static_cast<std::size_t>(x);
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>(((x / 512) ^ (y / 512)) & 1 ? 200 : 40);
        }
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

// A smooth picture with shapes, cheap to make at any size.
qv::Bitmap Gradient(int width, int height)
{
    qv::Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>(((x / 256) ^ (y / 256)) & 1 ? 200 : 40);
        }
    }
    return b;
}

// The real pictures, each made in a child so that this process stays small for the next fork.
std::vector<fs::path> WriteRealPictures(const fs::path& folder)
{
    const fs::path progressive = folder / "real-progressive-4000x3000.jpg";
    const fs::path baseline = folder / "real-baseline-10000x10000.jpg";
    const fs::path bmp = folder / "real-16384x16384.bmp";
    qvbench::InChild([&] {
        qvtools::JpegOptions options;
        options.progressive = true;
        qvtools::WriteFile(progressive.string(),
                           qvtools::EncodeJpeg(qvtools::PhotoLikePicture(4000, 3000, 7), options));
    });
    qvbench::InChild([&] { qvtools::WriteFile(baseline.string(), qvtools::EncodeJpeg(Gradient(10000, 10000), {})); });
    qvbench::InChild([&] { WriteLargeBmp(bmp, 16384, 16384); });
    return {progressive, baseline, bmp};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--one") == 0) {
        std::fputs(Handle(argv[2]).c_str(), stdout);
        return 0;
    }
    bool big = false;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--big") == 0)
            big = true;
        else
            folders.emplace_back(argv[i]);
    }

    std::vector<fs::path> hostile;
    std::vector<fs::path> real;
    fs::path scratch;
    if (folders.empty()) {
        scratch = qvbench::MakeTempFolder("qv-hostile");
        std::printf("writing the files into %s ...\n", scratch.c_str());
        std::fflush(stdout);
        hostile = qvtest::hostile::WriteGenerated(scratch, big);
        for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / "hostile")) {
            fs::copy_file(entry.path(), scratch / entry.path().filename());
            hostile.push_back(scratch / entry.path().filename());
        }
        real = WriteRealPictures(scratch);
    } else {
        for (const fs::path& folder : folders)
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file())
                    hostile.push_back(entry.path());
    }
    std::sort(hostile.begin(), hostile.end());

    std::printf("%-36s %12s %9s %9s  %s\n", "file", "bytes", "seconds", "peak MiB", "outcome");
    int overGoal = 0;
    const auto report = [&](const fs::path& file, bool goal) {
        const Figure f = Measure(file);
        const bool over = goal && (f.seconds > kGoalSeconds || f.peakMiB > kGoalMiB);
        overGoal += over ? 1 : 0;
        std::printf("%-36s %12ju %9.3f %9.1f  %s%s\n", file.filename().c_str(),
                    static_cast<std::uintmax_t>(fs::file_size(file)), f.seconds, f.peakMiB, f.outcome.c_str(),
                    over ? "  << over the goal" : "");
        std::fflush(stdout);
    };
    for (const fs::path& file : hostile)
        report(file, file.filename() != "pic-baseline-65500x65500.jpg");
    if (!real.empty())
        std::printf("real pictures (must analyse; figures reported):\n");
    for (const fs::path& file : real)
        report(file, false);
    std::printf("goal: each hostile file under %.0f s and %.0f MiB (the truncated baseline JPEG reported): %s\n",
                kGoalSeconds, kGoalMiB, overGoal == 0 ? "met" : "NOT met");
    if (!scratch.empty())
        fs::remove_all(scratch);
    return 0;
}
