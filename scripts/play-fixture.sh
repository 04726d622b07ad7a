#!/usr/bin/env bash
# Tries the game without a ROM image: builds the game in Release, writes a synthetic data folder with the fixture
# tool (build/fixture-folder, or the folder named by KEST_FIXTURE_FOLDER) and starts the game in it. Arguments are
# passed to the game (for example --battle, or --check-data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/release -j "$(nproc)" --target kest_battle_live kest_fixture
folder=$(realpath -m "${KEST_FIXTURE_FOLDER:-build/fixture-folder}")
build/release/tools/fixture_kit/kest_fixture prepared-folder "$folder"
game=$PWD/build/release/game/kest_battle_live
cd "$folder"
exec "$game" "$@"
