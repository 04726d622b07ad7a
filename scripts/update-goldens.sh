#!/usr/bin/env bash
# Rewrites the golden images (tests/golden/) from the current drawing code: builds the native Debug tree and runs
# the tests with UPDATE_GOLDEN=1 (optionally only those matching a ctest -R pattern). Review the changed images
# (git diff --stat tests/golden, any image viewer) before committing them.
#   scripts/update-goldens.sh [ctest -R pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cmake -S . -B build/dev -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEST_TEST_EACH_CASE=OFF -DKEST_WERROR=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/dev -j "$(nproc)"
UPDATE_GOLDEN=1 ctest --test-dir build/dev -j "$(nproc)" ${1:+-R "$1"}
git status --short tests/golden
