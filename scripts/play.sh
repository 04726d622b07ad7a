#!/usr/bin/env bash
# Installs what is needed, builds the game in Release and runs it. Arguments are passed to the game
# (for example -qv for two screens). The prepared data folder kest-data-v15 is looked for in the working
# folder and the folders above it, or named by KEST_DATA / KEST_FILES.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/release -j "$(nproc)"
exec build/release/game/kest_battle_live "$@"
