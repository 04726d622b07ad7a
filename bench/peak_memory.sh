#!/usr/bin/env bash
# Memory figures: the peak resident set of the game's self-check runs on the fixture tool's synthetic data folder,
# "--smoke" (a battle: moves, combat, a turn, the menus) and "--boot-smoke" (the boot sequence and the intro to the
# title), with SDL's dummy drivers. Each run's figure is the median of three.
# Usage: bench/peak_memory.sh GAME FIXTURE_TOOL (for example build/bench/game/kest_battle_live
# build/bench/tools/fixture_kit/kest_fixture, after scripts/bench.sh has built them).
set -euo pipefail
game=$(realpath "$1")
fixture=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fixture" prepared-folder "$work" >/dev/null
cd "$work"
unset KEST_DATA KEST_FILES KEST_AUDIO_DRIVER_PACK
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for run in --smoke --boot-smoke; do
    peaks=()
    for _ in 1 2 3; do
        # GNU time's %M: the largest resident set, in KiB.
        /usr/bin/time -o peak.txt -f %M "$game" "$run" >run.txt 2>&1 || {
            echo "FAILED: $run"
            cat run.txt
            exit 1
        }
        peaks+=("$(cat peak.txt)")
    done
    median=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p)
    awk -v run="$run" -v kib="$median" 'BEGIN { printf "peak memory %-12s %6.1f MiB\n", run, kib / 1024 }'
done
