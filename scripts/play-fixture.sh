#!/usr/bin/env bash
# Tries the game without a ROM image: builds the fixture tool in Release, writes a synthetic data folder with it
# (build/fixture-folder, or the folder named by KEST_FIXTURE_FOLDER), builds the game pinned with that folder's own
# pinned-values.txt (so that --check-data checks every digest and the campaign event layout) and starts it in the
# folder. Arguments are passed to the game (for example --battle, or --check-data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
folder=$(realpath -m "${KEST_FIXTURE_FOLDER:-build/fixture-folder}")
configure() {
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF -DBUILD_TESTING=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}
configure
cmake --build build/release -j "$(nproc)" --target kest_fixture
build/release/tools/fixture_kit/kest_fixture prepared-folder "$folder"
configure -DKEST_PINNED_VALUES="$folder/pinned-values.txt"
cmake --build build/release -j "$(nproc)" --target kest_battle_live
game=$PWD/build/release/game/kest_battle_live
cd "$folder"
exec "$game" "$@"
