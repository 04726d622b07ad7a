#!/usr/bin/env bash
# Tries the game without a ROM image: builds the fixture tool in Release, writes a synthetic data folder with it
# (build/fixture-folder, or the folder named by KEST_FIXTURE_FOLDER), builds the game pinned with that folder's own
# pinned-values.txt (so that --check-data checks every digest and the campaign event layout) and starts it in the
# folder. The build has its own folder, build/fixture-release, since its pins refuse any other prepared folder
# (scripts/play.sh builds the unpinned game in build/release). Arguments are passed to the game (for example --battle,
# or --check-data).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play
source scripts/release-build.sh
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
