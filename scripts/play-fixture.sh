#!/usr/bin/env bash
# Tries the game without a ROM image: builds the fixture tool in Release, writes a synthetic data folder with it
# (build/fixture-folder, or the folder named by KEST_FIXTURE_FOLDER), builds the game pinned with that folder's own
# pinned-values.txt (so that --check-data checks every digest and the campaign event layout) and starts it in the
# folder. The build has its own folder, build/fixture-release, since its pins refuse any other prepared folder
# (scripts/play.sh builds the unpinned game in build/release). Arguments are passed to the game (for example --battle,
# or --check-data).
# With --from-rom first, it walks a ROM owner's chain on the kit's ROM image instead (see from_rom below).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play
source scripts/release-build.sh
# --from-rom: the fixture tool writes the kit's ROM image, its worker data folder and its values to pin
# (build/fixture-rom, or KEST_FIXTURE_ROM); a setup worker and a game built with them in their own build folder
# (build/from-rom) prepare kest-data-v15 from the image in build/fixture-rom/install, and the game starts there, to
# its title (without the boot sequence: the image names no body picture for the opening scenes' commanders yet).
from_rom() {
    local kit build=build/from-rom
    echo "Building the setup worker and the game in Release into $build: the first build takes some minutes," \
        "later ones seconds."
    kit=$(realpath -m "${KEST_FIXTURE_ROM:-build/fixture-rom}")
    release_configure "$build" -DKEST_WORKER_DATA="$PWD/setup_worker/data" -DKEST_PINNED_VALUES=
    cmake --build "$build" -j "$(nproc)" --target kest_fixture
    "$build"/tools/fixture_kit/kest_fixture rom "$kit"
    release_configure "$build" -DKEST_WORKER_DATA="$kit/worker-data" -DKEST_PINNED_VALUES="$kit/pinned-values.txt"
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
echo "Building the fixture tool and the game in Release into build/fixture-release: the first build takes some" \
    "minutes, later ones seconds."
build=build/fixture-release
folder=$(realpath -m "${KEST_FIXTURE_FOLDER:-build/fixture-folder}")
release_configure "$build"
cmake --build "$build" -j "$(nproc)" --target kest_fixture
"$build"/tools/fixture_kit/kest_fixture prepared-folder "$folder"
release_configure "$build" -DKEST_PINNED_VALUES="$folder/pinned-values.txt"
cmake --build "$build" -j "$(nproc)" --target kest_battle_live
game=$PWD/$build/game/kest_battle_live
cd "$folder"
exec "$game" "$@"
