// Scans a tree of 100,000 files in 1,000 folders (made here in a temporary folder) and rescans
// it with merge, and prints entries per second beside the time that `find DIR -printf
// '%s %T@ %p\n'` takes to list the same tree with sizes and dates. Goals: the scan within 2x
// of find, the merge rescan within 3x. Each figure is the best of several warm runs. The scan runs
// once on a fake drive made of the tree and once through the host's own drive table (the tree as
// a folder of C:), where listings also consult the host's mounts.
#include "BenchTiming.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "platform/HostPath.h"
#include "util/FakeDrive.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr int kRuns = 5;

using qvbench::Clock;
using qvbench::Seconds;

fs::path MakeTree()
{
    const fs::path top = qvbench::MakeTempFolder("qvbench-scan");
    char name[32];
    for (int d = 0; d < kFolders; ++d) {
        std::snprintf(name, sizeof name, "Album %04d", d);
        const fs::path folder = top / name;
        fs::create_directory(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            std::snprintf(name, sizeof name, "IMG_%05d.JPG", d * kFilesPerFolder + f);
            std::ofstream(folder / name, std::ios::binary) << "picture " << d << ' ' << f;
        }
    }
    return top;
}

// The wall time of one find run listing the tree with sizes and dates to /dev/null.
double TimeFind(const fs::path& top)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string dir = top.string();
    std::string format = "%s %T@ %p\\n";
    std::string program = "find";
    std::string printf = "-printf";
    char* argv[] = {program.data(), dir.data(), printf.data(), format.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start find");
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("find failed");
    return seconds;
}

int CountEntries(const TTWFolderNode& folder)
{
    int n = 0;
    for (const TTWFileNode* f = folder.FirstFile; f; f = f->Next)
        ++n;
    for (const TTWFolderNode* c = folder.FirstChild; c; c = c->Next)
        n += 1 + CountEntries(*c);
    return n;
}

} // namespace

int main()
{
    std::printf("making %d files in %d folders...\n", kFolders * kFilesPerFolder, kFolders);
    const fs::path top = MakeTree();
    int result = 0;
    try {
        auto table = std::make_unique<qv::FakeDriveTableScope>(
            std::vector<qv::DriveEntry>{qvtest::Drive('D', top.string(), qv::DRIVE_FIXED, "BENCH")});

        TimeFind(top); // warms the caches for everyone
        const double find = qvbench::Best(kRuns, [&] { return TimeFind(top); });

        int entries = 0;
        const auto scanInto = [&](const std::string& path) {
            return qvbench::Best(kRuns, [&] {
                TTWRootNode root(nullptr);
                root.Path = path;
                root.RootFolder->Name = root.Path;
                const auto start = Clock::now();
                root.RootFolder->Rescan(true, true, true);
                const double s = Seconds(start);
                entries = CountEntries(*root.RootFolder);
                return s;
            });
        };
        const double scan = scanInto("D:\\");

        TTWRootNode root(nullptr);
        root.Path = "D:\\";
        root.RootFolder->Name = root.Path;
        root.RootFolder->Rescan(true, true, true);
        const double merge = qvbench::Best(kRuns, [&] {
            const auto start = Clock::now();
            root.RootFolder->Rescan(true, true, true);
            return Seconds(start);
        });

        table.reset();
        qv::SetDriveLettersFile(""); // the host's letters stay in memory
        const std::string onC = qv::ToDrivePath(top.string()).value_or("") + "\\";
        const int fakeEntries = entries;
        const double hostScan = scanInto(onC);
        if (entries != fakeEntries)
            throw std::runtime_error("the scan through the host's drives listed another tree");

        std::printf("entries listed            %d\n", entries);
        std::printf("find -printf              %8.1f ms  %10.0f entries/s\n", find * 1e3, entries / find);
        std::printf("scan into an empty tree   %8.1f ms  %10.0f entries/s  %.2fx find (goal 2x)\n", scan * 1e3,
                    entries / scan, scan / find);
        std::printf("merge rescan              %8.1f ms  %10.0f entries/s  %.2fx find (goal 3x)\n", merge * 1e3,
                    entries / merge, merge / find);
        std::printf("scan of the tree on C:    %8.1f ms  %10.0f entries/s  %.2fx find (goal 2x)\n", hostScan * 1e3,
                    entries / hostScan, hostScan / find);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        result = 1;
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    return result;
}
