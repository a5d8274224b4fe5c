// The analysis of a folder of this machine, for runs paired with another build of the program:
// the folder is drive C:, scanned afresh before each run, then analysed with the workers given
// (1: file by file). Each run prints its time, its processor time and its peak memory growth.
// Copy this file and BenchAnalysis.h into the other build's bench/ to run the same there.
//   AnalysisOfFolder FOLDER [WORKERS [RUNS]]   (default 8 workers, 1 run)
#include "platform/DriveTable.h"

#include "BenchAnalysis.h"
#include "util/FakeDrive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 2 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: AnalysisOfFolder FOLDER [WORKERS [RUNS]]\n");
        return 2;
    }
    const int workers = argc > 2 ? std::atoi(argv[2]) : 8;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 1;
    qv::FakeDriveTableScope table({qvtest::Drive('C', argv[1], qv::DRIVE_FIXED, "BENCH")});
    for (int i = 0; i < runs; ++i) {
        int errors = 0;
        const qvbench::AnalysisRun run = qvbench::AnalyseFolder("C:\\", workers, &errors);
        std::printf("%d workers: %.3f s, processor %.2f s, peak +%.0f MiB; %zu files, %d errors\n", workers,
                    run.seconds, run.cpuSeconds, static_cast<double>(run.peak) / (1 << 20), run.results.size(), errors);
        std::fflush(stdout);
    }
    return 0;
}
