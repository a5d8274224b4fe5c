#!/usr/bin/env bash
# Checks the sources' formatting, then builds Quorvane with its tests and runs them twice: an optimised build with warnings as
# errors, then a build under AddressSanitizer and UndefinedBehaviorSanitizer. A third, small build
# under ThreadSanitizer runs the tests of the engine's own threads: a run cancelled from another
# thread, and the analysis that reads and decodes ahead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE=ON \
    -DQUORVANE_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON -DQUORVANE_SANITIZE_THREAD=ON \
    -DQUORVANE_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target CancelFromThreadTest AnalysisPipelineTest AnalysisDifferentialTest
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" \
    -R '^(CancelFromThreadTest|AnalysisPipelineTest|AnalysisDifferentialTest)[.]'
