#!/usr/bin/env bash
# One developers' self-check run of the game program on a synthetic data folder written by the fixture tool, with
# SDL's dummy video and audio drivers: the run must print its success line and end with status 0. A failing run's
# frame dumps are kept in ARTEFACTS (named in the log).
# FOLDER_OPTION (for example --other-battle-data, or several options separated by spaces) is passed to the fixture
# tool's prepared-folder command. With OUTCOME "fail" the run must fail instead: end with status 1 and print the
# lines of LINE_START on standard error.
# OPTION may hold more than one word (a screen option before the run: "-s --boot-smoke"). LINE_START may name several
# lines, separated by "||": each must begin a line of the output.
# Usage: self_check_test.sh OPTION LINE_START WORK_FOLDER ARTEFACTS GAME FIXTURE_TOOL [EMULATOR [FOLDER_OPTION
#        [OUTCOME]]]
set -euo pipefail
option=$1
expected=$2
work=$(realpath -m "$3")
artefacts=$(realpath -m "$4")
game=$(realpath "$5")
fixture=$(realpath "$6")
emulator=${7:-}
folder_option=${8:-}
outcome=${9:-pass}
run() {
    if [ -n "$emulator" ]; then "$emulator" "$@"; else "$@"; fi
}

# The prepared folder is written once for each fixture tool and folder option and copied for every run, which
# changes its copy (saves, logs, dumps): writing it costs a few processor seconds, under Wine more. The first run to
# finish writing puts its folder in place; one that loses that race drops its own.
templates=$(dirname "$work")/self-check-folders
key=$(cksum <"$fixture" | cut -d " " -f 1)${folder_option:+-${folder_option//[^a-z0-9-]/_}}
if [ ! -d "$templates/$key" ]; then
    mkdir -p "$templates"
    fresh=$(mktemp -d "$templates/.writing.XXXXXX")
    mkdir "$fresh/folder"
    # shellcheck disable=SC2086
    run "$fixture" prepared-folder $folder_option "$fresh/folder" >/dev/null
    mv -T "$fresh/folder" "$templates/$key" 2>/dev/null || true
    rm -rf "$fresh"
fi
rm -rf "$work"
mkdir -p "$(dirname "$work")"
cp -r "$templates/$key" "$work"
cd "$work"
unset KEST_DATA KEST_FILES KEST_AUDIO_DRIVER_PACK
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
# shellcheck disable=SC2086
run "$game" $option --log >stdout.txt 2>stderr.txt || status=$?
tr -d "\r" <stdout.txt >stdout-lf.txt
tr -d "\r" <stderr.txt >stderr-lf.txt
lines=stdout-lf.txt
want_status=0
if [ "$outcome" = fail ]; then
    lines=stderr-lf.txt
    want_status=1
fi
if [ "$status" -ne "$want_status" ] || ! awk -v starts="$expected" '
    BEGIN { count = split(starts, want, "[|][|]") }
    { for (i = 1; i <= count; ++i) if (index($0, want[i]) == 1) found[i] = 1 }
    END { for (i = 1; i <= count; ++i) if (!(i in found)) exit 1 }' "$lines"; then
    echo "FAILED: $option ended with status $status"
    echo "--- standard output"; cat stdout.txt
    echo "--- standard error"; cat stderr.txt
    echo "--- kest-debug.log"; cat kest-debug.log 2>/dev/null || true
    rm -rf "$artefacts"
    mkdir -p "$artefacts"
    cp -r build/native/. "$artefacts/" 2>/dev/null || true
    echo "Frame dumps kept in $artefacts"
    exit 1
fi
cat "$lines"
