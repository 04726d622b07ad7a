#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game and the tools in Release into build/release
# (the game is build/release/game/kest_battle_live) and runs it. Arguments are passed to the game (for example -qv for
# two screens). The prepared data folder kest-data-v15 is looked for in the working folder and the folders above it,
# or named by KEST_DATA / KEST_FILES. Nothing is pinned in this build (scripts/play-fixture.sh builds its own, pinned
# with the fixture folder's values, in build/fixture-release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play
source scripts/release-build.sh
echo "Building the game in Release into build/release: the first build takes some minutes, later ones seconds."
# An empty pin file clears pins an older checkout's play-fixture.sh left in this folder.
release_configure build/release -DKEST_PINNED_VALUES=
cmake --build build/release -j "$(nproc)"
exec build/release/game/kest_battle_live "$@"
