#!/usr/bin/env bash
# The chain ROM image -> setup worker -> game: the fixture tool writes the kit's ROM image with its worker data and
# pins, the worker prepares a data folder from it, and the game started on that folder runs OPTION (a self-check that
# prints its success line). A failure prints the worker's log and the game's output.
# Usage: chain_test.sh WORK_FOLDER FIXTURE_TOOL KIT_WORKER GAME OPTION LINE_START [EMULATOR]
set -euo pipefail
work=$(realpath -m "$1")
fixture=$(realpath "$2")
worker=$(realpath "$3")
game=$(realpath "$4")
option=$5
expected=$6
emulator=${7:-}
run() {
    if [ -n "$emulator" ]; then "$emulator" "$@"; else "$@"; fi
}

rm -rf "$work"
mkdir -p "$work/install"
cd "$work"
run "$fixture" rom kit >/dev/null
status=0
KEST_KIT_DIR=kit run "$worker" kit/rom.nds install >worker-out.txt 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ ! -f install/kest-data-v15/ready ]; then
    echo "FAILED: the worker ended with status $status"
    cat worker-out.txt
    echo "--- kest-setup.log"; cat install/kest-setup.log 2>/dev/null || true
    exit 1
fi
cd install
unset KEST_DATA KEST_FILES KEST_AUDIO_DRIVER_PACK
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
run "$game" $option --log >stdout.txt 2>stderr.txt || status=$?
tr -d "\r" <stdout.txt >stdout-lf.txt
if [ "$status" -ne 0 ] || ! awk -v start="$expected" 'index($0, start) == 1 { found = 1 } END { exit !found }' \
    stdout-lf.txt; then
    echo "FAILED: $option on the worker's folder ended with status $status"
    echo "--- standard output"; cat stdout.txt
    echo "--- standard error"; cat stderr.txt
    echo "--- kest-debug.log"; cat kest-debug.log 2>/dev/null || true
    exit 1
fi
tr -d "\r" <kest-setup.log | tail -n 3
cat stdout-lf.txt
