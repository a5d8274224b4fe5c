// Deleting to the trash when names repeat: 10,000 files whose 5 names each stand in 2,000
// folders (the IMG_0001.JPG of many cards) against 10,000 distinct names; the same repeated
// names once more into a trash that already holds an earlier session's 10,000; and 2,000 files
// of one name to the trash against for good. Each batch runs in a fresh process, file by file
// through the engine's checked deletion, as "delete all marked" does.
// Goal: the repeated names take at most twice the time of the distinct ones.
//
//     TrashNamesBench [folders]      (default 2000; five files in each)
#include "BenchTiming.h"
#include "platform/DateTime.h"
#include "platform/DirectoryList.h"
#include "platform/FileDeletion.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Batch
{
    const char* what;
    int perFolder; // files in each folder
    bool repeated; // the same names in every folder
    bool toTrash;
    bool earlierTrash; // an earlier session left the same names in the trash
};

std::string Name(const Batch& b, int folder, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", b.repeated ? n + 1 : folder * b.perFolder + n + 1);
    return name;
}

std::vector<fs::path> MakeFiles(const fs::path& top, const Batch& b, int folders)
{
    std::vector<fs::path> files;
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = top / ("card" + std::to_string(f));
        fs::create_directories(folder);
        for (int n = 0; n < b.perFolder; ++n) {
            files.push_back(folder / Name(b, f, n));
            std::ofstream(files.back(), std::ios::binary) << "picture " << f << "/" << n;
        }
    }
    return files;
}

// Deletes each file checked as the engine does; the seconds it took, or -1 when one refused.
double DeleteAll(const std::vector<fs::path>& files, bool toTrash)
{
    std::vector<qv::FileToDelete> list;
    for (const fs::path& path : files) {
        struct stat st
        {
        };
        if (stat(path.c_str(), &st) != 0)
            return -1;
        const qv::DirEntry entry = qv::EntryFromStat(path.filename().string(), st);
        qv::FileToDelete file;
        file.holder = path.parent_path().string();
        file.name = path.filename().string();
        file.topLength = file.holder.size();
        file.topMedium.device = st.st_dev;
        file.size = entry.size;
        file.date = entry.date;
        list.push_back(file);
    }
    const auto start = qvbench::Clock::now();
    for (const qv::FileToDelete& file : list)
        if (qv::DeleteCheckedFile(file, toTrash) != qv::DeletionOutcome::Deleted)
            return -1;
    return qvbench::Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int folders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const Batch batches[] = {
        {"distinct names, to the trash", 5, false, true, false},
        {"5 names each in every folder, to the trash", 5, true, true, false},
        {"the same again, an earlier session's in the trash", 5, true, true, true},
        {"1 name in every folder, to the trash", 1, true, true, false},
        {"1 name in every folder, for good", 1, true, false, false},
    };
    std::printf("%-52s %7s %9s %12s\n", "batch", "files", "seconds", "us per file");
    std::fflush(stdout);
    for (const Batch& b : batches) {
        const fs::path scratch = qvbench::MakeTempFolder("qv-trash-bench");
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        if (b.earlierTrash) // the earlier session, in a process of its own
            qvbench::InChild([&] { DeleteAll(MakeFiles(scratch / "earlier", b, folders), true); });
        const std::vector<fs::path> files = MakeFiles(scratch / "photos", b, folders);
        qvbench::InChild([&] {
            const double seconds = DeleteAll(files, b.toTrash);
            if (seconds < 0)
                std::printf("%-52s a file was refused\n", b.what);
            else
                std::printf("%-52s %7zu %9.3f %12.1f\n", b.what, files.size(), seconds,
                            seconds * 1e6 / static_cast<double>(files.size()));
            std::fflush(stdout);
        });
        fs::remove_all(scratch);
    }
    return 0;
}
