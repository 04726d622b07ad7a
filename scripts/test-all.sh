#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, the fastest signal first:
#   0. the format gate (scripts/format.sh --check; KEST_FORMAT_GATE=0 leaves it out);
#   1. the native Linux build that the README's commands make (scripts/play.sh: GCC, CMake's Release optimisation,
#      every program and tool), here with the test programs and warnings as errors, so that a warning only
#      optimisation shows fails CI as it would stop a player's build; every test runs on it;
#   2. the Windows x86-64 cross-build in Release, with CMake's Release optimisation as a player's release folder gets it
#      (with SDL2.dll, built once per SDL version and kept beside the compiler cache in ~/.cache/kest, KEST_SDL2_CACHE),
#      with its tests under Wine, the game's window under Xvfb among them, and its release folder (the suites of the
#      game's logic, marked NATIVE_ONLY, run in stage 1 only);
#   3. one clang build (its warnings are errors over every library and program), the fuzz targets and the libraries
#      they reach with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzers' coverage (fuzz/CMakeLists.txt):
#      each benchmark runs once briefly (a check that it runs;
#      scripts/bench.sh gives speed figures), then the libFuzzer targets, which share
#      a fixed budget of time.
# Every build here treats warnings as errors (KEST_WERROR, off in a player's build).
# The builds after the first, and the clang build's checks, run beside other work (below) and show their progress
# while the run waits for them.
# The last lines printed are ctest's summary of the fuzz run; each earlier stage stops the run when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Each stage's heading says how long the run has taken so far and the processor time its finished commands have used
# (user and system; work still running beside counts once it ends), for keeping CI within its budget.
clock_ticks=$(getconf CLK_TCK)
stage() {
    local fields used
    # The shell's own /proc entry: fields 16 and 17 are its waited-for children's user and system clock ticks.
    read -ra fields </proc/$$/stat
    used=$(((fields[15] + fields[16]) / clock_ticks))
    echo "== [$((SECONDS / 60))m$((SECONDS % 60))s, processor $((used / 60))m$((used % 60))s] $*"
}
bash scripts/install-deps.sh
source scripts/release-build.sh

if [ "${KEST_FORMAT_GATE:-1}" != 0 ]; then
    stage "Format (clang-format --dry-run --Werror)"
    bash scripts/format.sh --check
fi

jobs=$(nproc)
# Tests at once: the native tests compute nearly all the time (the self-check runs pace on a clock of their own and
# never sleep), so one or two over the cores cover those waiting for the disk. Under Wine the same: with six over the
# cores the test programs and the Wine server took a fifth more processor time (its clients crowding one server),
# for half a minute sooner at best on two cores. Wine's own services are started before the tests (wine cmd below),
# so that no test program that started them is seen as running by ctest until they end with the run.
test_jobs=$((jobs + 2))
wine_test_jobs=$((jobs + 2))
# The compiler cache in its depend mode: a result is found by the source and the headers the compiler's own
# dependency file lists, so a miss costs one compile instead of a preprocessing run and a compile (about 7 % of a
# cold build's processor time); hits are found as before.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true CCACHE_DEPEND=1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DKEST_WERROR=ON)
# GCC's builds (native and Windows) let the compiler's memory grow to 2 GB before it first collects its garbage, and
# collect seldom after: by default GCC collects from a small heap on, and on this code that takes 10 % of the native
# build's processor time and 20 % of the Windows build's. A compile then peaks about a quarter higher (the largest
# units near 1.6 GB).
gcc_memory="--param=ggc-min-expand=400 --param=ggc-min-heapsize=2097152"
# The builds' compilers and linkers take their memory on huge pages (tools/huge_pages/huge_pages.c, preloaded into the
# build commands alone, and glibc's own setting for malloc): on CI's virtual machines a fresh 4 KB page costs about 11
# microseconds, a cold run's compiles touch some 130 GB, and huge pages take nearly a third off its processor time. A
# system that gives no huge pages ignores the advice; one whose compiler cannot build the library runs the builds
# without it (said here).
huge_pages_library=$root/build/huge-pages.so
mkdir -p build
if ! cc -O2 -Wall -Wextra -Werror -shared -fPIC -o "$huge_pages_library" tools/huge_pages/huge_pages.c; then
    echo "Huge pages: tools/huge_pages/huge_pages.c does not build here; the builds run without it."
    huge_pages_library=
fi
# with_huge_pages COMMAND...: runs a build command (or a function of this script) with that library preloaded.
with_huge_pages() {
    if [ -n "$huge_pages_library" ]; then
        LD_PRELOAD=$huge_pages_library${LD_PRELOAD:+:$LD_PRELOAD} \
            GLIBC_TUNABLES=glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES} "$@"
    else
        "$@"
    fi
}
# The clang build links with LLVM's linker, which links its sanitized programs in under half the processor time of
# the system's (the native build links as a player's build does).
fast_link=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)

# Work beside: the clang build runs from the start in the idle scheduling class (chrt --idle), below everything else:
# it takes only the processor time that no other stage can use (the single-threaded configure steps, the last links
# of a build, the Wine tests' waits for the Wine server). The Windows build, the longest chain (its configure builds
# SDL2.dll, then its tests under Wine), runs beside the native tests as their equal; and the clang build's checks
# (benchmarks and fuzz runs, which take a share of the processor for a fixed time) run beside the Wine tests. Work
# beside writes its output to a log that is shown when the run waits for it.
kill_tree() {
    local child
    for child in $(pgrep -P "$1" 2>/dev/null); do kill_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
# On any exit, work still running beside (after a failure) is stopped, and so is a Wine server of the Windows tests.
wine_started=0
on_exit() {
    local pid
    for pid in $(jobs -p); do kill_tree "$pid"; done
    [ "$wine_started" = 0 ] || wineserver -k >/dev/null 2>&1 || true
}
trap on_exit EXIT
# The progress of a build whose output goes to LOG: ninja's last "[done/total]" there, or that it is being configured,
# with what its configure builds first when it builds something (SDL2.dll and minizip for the Windows programs, from
# their Debian sources, which takes minutes on a cold cache).
build_progress() {
    local step building
    step=$(tail -c 65536 "$1" 2>/dev/null | grep -ao '^\[[0-9]*/[0-9]*\]' | tail -n 1 | tr -d '[]')
    if [ -z "$step" ]; then
        building=$(tail -c 65536 "$1" 2>/dev/null | grep -a '^-- ' | tail -n 1)
        case "$building" in
            "-- Building "*) echo "configuring (${building#-- })" ;;
            *) echo "configuring" ;;
        esac
    else
        echo "$step steps ($((100 * ${step%/*} / ${step#*/})) %)"
    fi
}
# finish_beside PID LOG NAME: waits for the work, with a line of its progress each half minute in which it moved on,
# then shows its log and stops the run when it failed.
finish_beside() {
    local status=0 shown="" now tick
    while kill -0 "$1" 2>/dev/null; do
        now=$(build_progress "$2")
        if [ "$now" != "$shown" ]; then
            echo "   [$((SECONDS / 60))m$((SECONDS % 60))s] $3: $now"
            shown=$now
        fi
        for tick in $(seq 30); do
            kill -0 "$1" 2>/dev/null || break
            sleep 1
        done
    done
    wait "$1" || status=$?
    cat "$2"
    [ "$status" = 0 ] || exit "$status"
}
# The clang build: every library, program, benchmark and fuzz target is compiled once, the code the fuzzers reach
# instrumented for them.
clang_build() {
    cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DKEST_FUZZ=ON -DKEST_BENCH=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKEST_FUZZ_BUDGET_SECONDS="${KEST_FUZZ_BUDGET_SECONDS:-60}" "${launcher[@]}" "${fast_link[@]}"
    cmake --build build/clang -j "$jobs"
}
# (Its exit status goes to a file too, for the checks that wait for it beside the Wine tests.)
rm -f build/clang-build.status
(if chrt --idle -p 0 "$BASHPID" 2>/dev/null; then :; else renice -n 19 -p "$BASHPID" >/dev/null; fi
    status=0
    with_huge_pages clang_build || status=$?
    echo "$status" >build/clang-build.status.part
    mv build/clang-build.status.part build/clang-build.status
    exit "$status") >build/clang-build.log 2>&1 &
clang_pid=$!

stage "Native build (GCC Release as scripts/play.sh makes it, with the tests) and every test"
# The player's build with the test programs added (the tests' own sources are compiled at -O0 without debug
# information, add_kest_test); the sanitizers run in the fuzz targets of stage 3. A folder an older run of this script
# configured keeps its cache: the sanitizer and linker settings of that run are set back here.
with_huge_pages release_configure build/linux -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS="$gcc_memory" -DKEST_WERROR=ON \
    -DKEST_SANITIZE=OFF -DKEST_TEST_EACH_CASE=OFF -DKEST_TEST_DEBUG_INFO=OFF \
    -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS=
with_huge_pages cmake --build build/linux -j "$jobs"

# The Windows build (its configure step builds SDL2.dll and minizip from their Debian sources the first time and then
# finds them in the cache), with CMake's Release flags as the README's release folder is built: its tests under Wine
# run from the same build, since a second build at a lighter optimisation for them would cost more than it saves.
# CMake's -O3 takes about 1.6 times -O1's processor time on the largest library units (some 200 processor-seconds
# more on a cold build; the tests' own sources stay at -O0).
# (-U drops the -O1 Release flags that an older run of this script left in the folder's cache.)
# The toolchain file is read on the folder's first configure only and kept in its cache; passed again, CMake warns
# that it was not used, so a warm run passes it only when the cache does not hold it yet.
windows_build() {
    local toolchain=()
    grep -qs '^CMAKE_TOOLCHAIN_FILE:' build/win64/CMakeCache.txt \
        || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
    cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release -UCMAKE_CXX_FLAGS_RELEASE -UCMAKE_C_FLAGS_RELEASE \
        -DCMAKE_CXX_FLAGS="$gcc_memory" \
        "${toolchain[@]}" "${launcher[@]}" \
        -DKEST_SDL2_CACHE="${KEST_SDL2_CACHE:-$HOME/.cache/kest}"
    cmake --build build/win64 -j "$jobs"
}

# clang-tidy over the C++ files this submission changed (scripts/tidy.sh; KEST_TIDY_GATE=0 leaves it out) and the
# Windows build run beside the native tests; tidy's report follows theirs.
tidy_status=0
if [ "${KEST_TIDY_GATE:-1}" != 0 ]; then
    KEST_TIDY_BUILD=build/linux KEST_TIDY_JOBS="$jobs" bash scripts/tidy.sh >build/linux/tidy.log 2>&1 &
    tidy_pid=$!
fi
with_huge_pages windows_build >build/win64-build.log 2>&1 &
windows_pid=$!
ctest --test-dir build/linux --output-on-failure -j "$test_jobs"
if [ -n "${tidy_pid:-}" ]; then
    stage "clang-tidy on the changed files (run beside the tests)"
    wait "$tidy_pid" || tidy_status=$?
    cat build/linux/tidy.log
    [ "$tidy_status" = 0 ] || exit "$tidy_status"
fi

stage "Windows x86-64 build (mingw-w64, begun beside the native tests) and its tests under Wine"
export WINEPREFIX=$root/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
finish_beside "$windows_pid" build/win64-build.log "Windows build"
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
wine_started=1
# The clang build's checks, beside the Wine tests once the clang build is over (a failed build is reported with its
# log below).
clang_checks() {
    while [ ! -e build/clang-build.status ] && kill -0 "$clang_pid" 2>/dev/null; do sleep 1; done
    if [ "$(cat build/clang-build.status 2>/dev/null)" != 0 ]; then
        echo "The clang build failed; its checks did not run."
        return 1
    fi
    # The benchmarks' figures from this build are not speed figures (scripts/bench.sh measures those in an
    # uninstrumented Release build); here each benchmark only has to run to its end.
    : >build/clang/bench-check.txt
    # The allocation-counting benchmarks replace the global operator new with one over malloc, which the sanitizer's
    # own operators would otherwise report as a mismatch on the library's side. A benchmark's output, its context on
    # standard error among it (Google Benchmark's lines on the machine, and Debian's library saying it was built as
    # DEBUG), goes to the check file and is shown only when the benchmark fails. They run as many at a time as there
    # are cores (their figures are not used here); once all have run, a failed one is shown and stops the run.
    rm -rf build/clang/bench-out
    mkdir -p build/clang/bench-out
    for bench in build/clang/bench/*_bench; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        (ASAN_OPTIONS=alloc_dealloc_mismatch=0 "$bench" --benchmark_min_time="${KEST_BENCH_MIN_TIME:-0.01}" \
            >"build/clang/bench-out/${bench##*/}.txt" 2>&1 ||
            echo "$bench" >"build/clang/bench-out/${bench##*/}.failed") &
    done
    wait
    for bench in build/clang/bench/*_bench; do
        out=build/clang/bench-out/${bench##*/}
        if [ -e "$out.failed" ]; then
            cat "$out.txt"
            echo "Benchmark $bench failed"
            return 1
        fi
        cat "$out.txt" >>build/clang/bench-check.txt
    done
    echo "Benchmarks: $(grep -c '^BM_' build/clang/bench-check.txt) ran to their end (build/clang/bench-check.txt)"
    ctest --test-dir build/clang --output-on-failure -j "$jobs"
}
rm -f build/clang-checks.log
clang_checks >build/clang-checks.log 2>&1 &
checks_pid=$!
# A test program whose first start under a fresh Wine prefix fails is run once more.
ctest --test-dir build/win64 --output-on-failure -j "$wine_test_jobs" --repeat until-pass:2
cmake --build build/win64 --target windows_release
echo "Windows release folder: $(cd build/win64/release && find . -type f | sort | tr '\n' ' ')"

stage "Clang build (sanitizers and fuzzing coverage, begun at the start beside the rest) and its checks (begun beside the Wine tests): each benchmark once as a check, then the bounded fuzz runs"
finish_beside "$clang_pid" build/clang-build.log "Clang build"
checks_status=0
wait "$checks_pid" || checks_status=$?
cat build/clang-checks.log
exit "$checks_status"
