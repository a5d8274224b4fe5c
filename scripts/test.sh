#!/usr/bin/env bash
# Checks the sources' formatting, then builds Quorvane with its tests and runs them twice: an optimised build with warnings as
# errors, then a build under AddressSanitizer and UndefinedBehaviorSanitizer. A third, small build
# under ThreadSanitizer runs the tests of the engine's own threads: a run cancelled from another
# thread, and the analysis that reads and decodes ahead.
#
# The three builds compile side by side, so that no core waits on the slow end of another build:
# the sanitizer build in the foreground, since its tests take longest, the other two at a lower
# priority, their output kept in a log beside them and shown if they fail. Tests always run at the
# normal priority, so that a build going on beside them does not slow them; the last two test runs
# go side by side. The sanitizer builds compile the program's sources in batches; the optimised
# build compiles each file on its own, so that each still includes what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
jobs=$(nproc)

# Runs a command at a lower priority with its output in a log, in a process group of its own
# (job control) that is stopped if this script stops; finished waits for it and shows the log if
# it failed. The group stays in this session: the scheduler weighs sessions against each other
# before it weighs priorities, so a session of its own would not be lower.
set -m
background_pids=()
trap 'for p in "${background_pids[@]}"; do kill -- "-$p" 2>/dev/null || true; done' EXIT
background() {
    local log=$1
    shift
    nice -n 10 bash -c "set -e; $*" >"$log" 2>&1 &
    background_pids+=("$!")
}
finished() {
    local pid=$1 log=$2
    if ! wait "$pid"; then
        cat "$log"
        echo "failed; its output is above and in $log" >&2
        exit 1
    fi
    tail -n 3 "$log"
}

mkdir -p build-test build-tsan
background build-test/test-sh.log \
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON ";" \
    cmake --build build-test -j "$jobs"
test_pid=$!
background build-tsan/test-sh.log \
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE_THREAD=ON \
    -DQUORVANE_UNITY_SOURCES=ON \
    -DQUORVANE_BUILD_BENCH=OFF ";" \
    cmake --build build-tsan -j "$jobs" --target CancelFromThreadTest AnalysisPipelineTest AnalysisDifferentialTest
tsan_pid=$!

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE=ON -DQUORVANE_UNITY_SOURCES=ON \
    -DQUORVANE_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

finished "$test_pid" build-test/test-sh.log
finished "$tsan_pid" build-tsan/test-sh.log
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" \
    -R '^(CancelFromThreadTest|AnalysisPipelineTest|AnalysisDifferentialTest)[.]' >build-tsan/ctest.log 2>&1 &
tsan_pid=$!
background_pids+=("$tsan_pid")
ctest --test-dir build-test --output-on-failure -j "$jobs"
finished "$tsan_pid" build-tsan/ctest.log
