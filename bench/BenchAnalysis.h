#pragma once

// Peak memory, per-file results and timed analyses shared by the analysis benchmarks.

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"

#include "BenchTiming.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qvbench {

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline std::size_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
    return 0;
}

// The growth of this process's peak memory from the moment it is made.
class PeakGrowth
{
  public:
    PeakGrowth() : m_before(StatusBytes("VmRSS"))
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    }
    std::size_t Bytes() const
    {
        const std::size_t peak = StatusBytes("VmHWM");
        return peak > m_before ? peak - m_before : 0;
    }

  private:
    std::size_t m_before;
};

// Processor seconds (user and system) of this process's threads, or of its waited-for children.
inline double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the analysis left in a file entry: CRC, size and signature.
inline std::string AnalysisResult(const TTWFileNode& f)
{
    std::string line = std::to_string(f.CRC) + " " + std::to_string(f.Width) + "x" + std::to_string(f.Height) + " ";
    if (const std::uint8_t* s = f.Signature.Get())
        for (std::size_t i = 0; i < qv::SignatureBlock::Size; ++i)
            line += static_cast<char>('0' + s[i]);
    return line;
}

// One timed analysis: wall and processor time, peak memory growth, and every file's results.
struct AnalysisRun
{
    double seconds = 0;
    double cpuSeconds = 0;
    std::size_t peak = 0;                       // growth over the memory before, in bytes
    std::map<std::string, std::string> results; // by path
};

inline void CollectResults(TTWFolderNode* folder, std::map<std::string, std::string>& results)
{
    for (TTWFileNode* f = folder->FirstFile; f != nullptr; f = f->Next)
        results[f->GetFullPath()] = AnalysisResult(*f);
    for (TTWFolderNode* child = folder->FirstChild; child != nullptr; child = child->Next)
        CollectResults(child, results);
}

// The analysis of the folder at drivePath and its subfolders from a fresh scan, with the given
// workers (1: file by file); each file's error counts in *errors.
inline AnalysisRun AnalyseFolder(const std::string& drivePath, int workers, int* errors)
{
    TTWCatalogManager manager;
    manager.OnAnalyzeFileError = [&](TTWFileNode*, bool, bool, const std::exception&) { ++*errors; };
    TTWRootNode* root = manager.AddCatalog()->AddRoot();
    root->SetPath(drivePath);
    root->IncludeSubfolders = true;
    root->Refresh(true);
    manager.SetAnalysisWorkers(workers);
    AnalysisRun run;
    const PeakGrowth peak;
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    manager.AnalyzeAll(true, true);
    run.seconds = Seconds(start);
    run.cpuSeconds = CpuSeconds() - cpu;
    run.peak = peak.Bytes();
    CollectResults(root->RootFolder, run.results);
    return run;
}

// The folders at drivePaths, each analysed file by file in a child process of its own, started
// together: the time runs from the moment all are ready until the last has finished, and the
// peak is the largest of the children's. Each child writes its peak and results into a file of
// its own in scratch.
inline AnalysisRun FoldersSideBySide(const std::filesystem::path& scratch, const std::vector<std::string>& drivePaths,
                                     int* errors)
{
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0)
        std::abort();
    const auto resultFile = [&](std::size_t part) { return scratch / ("part" + std::to_string(part) + ".txt"); };
    std::vector<pid_t> children;
    for (std::size_t part = 0; part < drivePaths.size(); ++part) {
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            close(go[1]);
            int childErrors = 0;
            TTWCatalogManager manager;
            manager.OnAnalyzeFileError = [&](TTWFileNode*, bool, bool, const std::exception&) { ++childErrors; };
            TTWRootNode* root = manager.AddCatalog()->AddRoot();
            root->SetPath(drivePaths[part]);
            root->IncludeSubfolders = true;
            root->Refresh(true);
            manager.SetAnalysisWorkers(1);
            const PeakGrowth peak;
            char byte = 0;
            if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
                _exit(1);
            const double cpu = CpuSeconds();
            manager.AnalyzeAll(true, true);
            const double used = CpuSeconds() - cpu;
            std::map<std::string, std::string> results;
            CollectResults(root->RootFolder, results);
            std::ofstream out(resultFile(part));
            out << peak.Bytes() << ' ' << childErrors << ' ' << used << '\n';
            for (const auto& [path, line] : results)
                out << path << '\n' << line << '\n';
            out.close();
            _exit(0);
        }
        children.push_back(child);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    for (std::size_t part = 0; part < drivePaths.size(); ++part)
        if (read(ready[0], &byte, 1) != 1)
            std::abort();
    const auto start = Clock::now();
    const std::vector<char> bytes(drivePaths.size(), 0);
    if (write(go[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    for (const pid_t child : children)
        waitpid(child, nullptr, 0);
    AnalysisRun run;
    run.seconds = Seconds(start);
    close(ready[0]);
    close(go[1]);
    for (std::size_t part = 0; part < drivePaths.size(); ++part) {
        std::ifstream in(resultFile(part));
        std::size_t peak = 0;
        int childErrors = 0;
        double used = 0;
        in >> peak >> childErrors >> used;
        in.ignore();
        run.peak = std::max(run.peak, peak);
        run.cpuSeconds += used;
        *errors += childErrors;
        std::string path;
        std::string line;
        while (std::getline(in, path) && std::getline(in, line))
            run.results[path] = line;
    }
    return run;
}

} // namespace qvbench
