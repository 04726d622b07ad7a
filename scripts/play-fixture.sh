#!/usr/bin/env bash
# Tries the game without a ROM image: builds the fixture tool in Release, writes a synthetic data folder with it
# (build/fixture-folder, or the folder named by KEST_FIXTURE_FOLDER), builds the game pinned with that folder's own
# pinned-values.txt (so that --check-data checks every digest and the campaign event layout) and starts it in the
# folder. Arguments are passed to the game (for example --battle, or --check-data).
# With --from-rom first, it walks a ROM owner's chain on the kit's ROM image instead (see from_rom below).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# --from-rom: the fixture tool writes the kit's ROM image, its worker data folder and its values to pin
# (build/fixture-rom, or KEST_FIXTURE_ROM); a setup worker and a game built with them in their own build folder
# (build/from-rom) prepare kest-data-v15 from the image in build/fixture-rom/install, and the game starts there.
from_rom() {
    local kit build=build/from-rom
    kit=$(realpath -m "${KEST_FIXTURE_ROM:-build/fixture-rom}")
    configure_from_rom() {
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BENCH=OFF -DBUILD_TESTING=OFF \
            -DKEST_WERROR=OFF -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    }
    configure_from_rom -DKEST_WORKER_DATA="$PWD/setup_worker/data" -DKEST_PINNED_VALUES=
    cmake --build "$build" -j "$(nproc)" --target kest_fixture
    "$build"/tools/fixture_kit/kest_fixture rom "$kit"
    configure_from_rom -DKEST_WORKER_DATA="$kit/worker-data" -DKEST_PINNED_VALUES="$kit/pinned-values.txt"
    cmake --build "$build" -j "$(nproc)" --target prepare_release_assets kest_battle_live
    rm -rf "$kit/install"
    mkdir -p "$kit/install"
    "$build"/setup_worker/prepare_release_assets "$kit/rom.nds" "$kit/install"
    local game=$PWD/$build/game/kest_battle_live
    cd "$kit/install"
    exec "$game" "$@"
}
if [ "${1:-}" = "--from-rom" ]; then
    shift
    from_rom "$@"
fi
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
