#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, the fastest signal first:
#   0. the format gate (scripts/format.sh --check; KEST_FORMAT_GATE=0 leaves it out);
#   1. the native Linux build (Debug, AddressSanitizer + UndefinedBehaviorSanitizer) with every test;
#   2. the Windows x86-64 cross-build (with SDL2.dll, built once per SDL version) with its tests under Wine, the game's
#      window under Xvfb among them, and its release folder;
#   3. the benchmarks: a Release build with clang (its warnings are errors over every library and program), each
#      benchmark run once for a short time; the figures go to build/bench/results.txt and never fail the run;
#   4. the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer), each for a bounded time.
# The last lines printed are ctest's summary of the fuzz run; each earlier stage stops the run when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh

if [ "${KEST_FORMAT_GATE:-1}" != 0 ]; then
    echo "== Format (clang-format --dry-run --Werror)"
    bash scripts/format.sh --check
fi

jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

echo "== Native build (Debug, sanitizers) and every test"
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEST_SANITIZE=ON -DKEST_TEST_EACH_CASE=OFF \
    -DKEST_BENCH=OFF "${launcher[@]}"
cmake --build build/linux -j "$jobs"
# clang-tidy over the C++ files this submission changed (scripts/tidy.sh; KEST_TIDY_GATE=0 leaves it out).
if [ "${KEST_TIDY_GATE:-1}" != 0 ]; then
    echo "== clang-tidy on the changed files"
    KEST_TIDY_BUILD=build/linux KEST_TIDY_JOBS="$jobs" bash scripts/tidy.sh
fi
ctest --test-dir build/linux --output-on-failure -j "$jobs"

echo "== Windows x86-64 build (mingw-w64) and its tests under Wine"
export WINEPREFIX=$root/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${launcher[@]}"
cmake --build build/win64 -j "$jobs"
# A prefix whose first start was cut short cannot load its own system libraries; make it anew once then.
for attempt in 1 2; do
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w || true
    if wine cmd /c exit </dev/null >/dev/null 2>&1; then
        break
    fi
    echo "The Wine prefix $WINEPREFIX does not start (attempt $attempt); making it anew."
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
done
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# A test program whose first start under a fresh Wine prefix fails is run once more.
ctest --test-dir build/win64 --output-on-failure -j "$jobs" --repeat until-pass:2
cmake --build build/win64 --target windows_release
echo "Windows release folder: $(cd build/win64/release && find . -type f | sort | tr '\n' ' ')"

echo "== Benchmarks (Release, clang), each run once briefly"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKEST_BENCH=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build build/bench -j "$jobs"
: >build/bench/results.txt
for bench in build/bench/bench/*_bench; do
    "$bench" --benchmark_min_time="${KEST_BENCH_MIN_TIME:-0.01}" >>build/bench/results.txt
done
echo "Benchmark figures: build/bench/results.txt ($(grep -c '^BM_' build/bench/results.txt) benchmarks ran)"

echo "== Fuzz targets (clang, bounded runs)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEST_FUZZ=ON -DKEST_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKEST_FUZZ_SECONDS="${KEST_FUZZ_SECONDS:-30}" \
    "${launcher[@]}"
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
