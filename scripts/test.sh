#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and a clang
# build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (any report fails
# the run). Then the fuzzer for a minute and the benchmarks once, briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
root=$PWD
export QT_QPA_PLATFORM=offscreen  # in-process tests; the end-to-end tests start their own Xvfb

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTEST_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== sanitizer build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCONTEST_SANITIZE=ON -DCONTEST_FUZZ=ON -DCONTEST_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

if [ -x build-asan/tests/database/bank_fuzzer ]; then
  echo "== fuzzer, one minute"
  bash tests/database/run_fuzzer.sh build-asan 60
fi

echo "== benchmarks, once and briefly (never judged by time)"
for b in build/bench/*_bench; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.01
done
echo "all tests passed"
