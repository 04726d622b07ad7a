#!/usr/bin/env bash
# Speed figures: builds the benchmarks with clang in an uninstrumented Release build (build/bench) and runs each of
# them; the figures go to standard output and to build/bench/results.txt. Arguments are passed to every benchmark
# (for example --benchmark_filter=BM_ComputerTurn or --benchmark_repetitions=5); the memory figures of
# bench/peak_memory.sh follow. CI only checks that each benchmark
# runs (scripts/test-all.sh); figures are taken here, on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKEST_BENCH=ON -DKEST_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/bench -j "$(nproc)" --target benchmarks
: >build/bench/results.txt
for bench in build/bench/bench/*_bench; do
    "$bench" "$@" | tee -a build/bench/results.txt
done
cmake --build build/bench -j "$(nproc)" --target kest_battle_live kest_fixture
bash bench/peak_memory.sh build/bench/game/kest_battle_live build/bench/tools/fixture_kit/kest_fixture \
    | tee -a build/bench/results.txt
