#!/usr/bin/env bash
# The game program in a real window on an X server of its own (Xvfb): started in a synthetic data folder written by
# the fixture tool, it opens its window and quits cleanly (status 0, its shutdown logged) when Escape is pressed or
# when the window is closed as a window manager closes it.
# Usage: window_test.sh escape|close WORK_FOLDER GAME FIXTURE_TOOL [EMULATOR]
# (EMULATOR runs the two programs, e.g. wine for the Windows build.)
set -euo pipefail
if [ -z "${KEST_WINDOW_TEST_X:-}" ]; then
    # xvfb-run -a takes the first display number without a lock file, and two runs that start together (two checkouts
    # tested at once on one machine) can both take it: the loser's game then opens its window on the other run's
    # server. A starting number taken from the process id keeps concurrent runs apart.
    exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x1024x24" env KEST_WINDOW_TEST_X=1 bash "$0" "$@"
fi
mode=$1
work=$(realpath -m "$2")
game=$(realpath "$3")
fixture=$(realpath "$4")
emulator=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
run() {
    if [ -n "$emulator" ]; then "$emulator" "$@"; else "$@"; fi
}

rm -rf "$work"
mkdir -p "$work"
run "$fixture" prepared-folder "$work"
cd "$work"
# A real video driver; the data comes from the folder the game starts in.
unset SDL_VIDEODRIVER KEST_DATA KEST_FILES KEST_AUDIO_DRIVER_PACK
export SDL_AUDIODRIVER=dummy
# In a sanitized build, the system libraries on SDL's X11 path (D-Bus) keep allocations until the process ends; the
# game's own allocations are checked for leaks by every other test, which runs with SDL's dummy video driver.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
run "$game" --log >stdout.txt 2>stderr.txt &
pid=$!

finish() {
    echo "--- standard output"; cat stdout.txt
    echo "--- standard error"; cat stderr.txt
    echo "--- kest-debug.log"; cat kest-debug.log 2>/dev/null || true
}
fail() {
    echo "FAILED: $*"
    kill "$pid" 2>/dev/null || true
    finish
    exit 1
}

# The title is "Korvath" until the front end or a battle adds its state ("Korvath | Main Menu | ..."): either form
# is the game's window, however late the search first looks.
window=""
for _ in $(seq 180); do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
    window=$(xdotool search --onlyvisible --name '^Korvath( \||$)' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    # What the X server holds, for the report: every top-level window with its name and map state.
    echo "--- windows on display $DISPLAY"
    xwininfo -root -children 2>&1 | head -n 40 || true
    for w in $(xdotool search --name . 2>/dev/null | head -n 20); do
        echo "$w: $(xdotool getwindowname "$w" 2>&1) ($(xwininfo -id "$w" 2>/dev/null | grep -o 'Map State: .*'))"
    done
    fail "no window titled Korvath appeared within 90 s"
fi
xdotool getwindowgeometry "$window"
# The key or the close request is repeated each second until the game ends: a slow (sanitized) start may still be
# setting up its window when the first one arrives. The first one the game sees ends it.
for _ in $(seq 30); do
    case $mode in
        escape)
            # Without a window manager the keyboard follows the pointer: the pointer goes into the window first.
            xdotool mousemove --window "$window" 16 16 || true
            timeout 5 xdotool windowfocus --sync "$window" || true
            xdotool key Escape || true
            ;;
        close)
            python3 "$here/close_window.py" "$window" || true
            ;;
        *)
            fail "unknown mode $mode"
            ;;
    esac
    for _ in $(seq 10); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
kill -0 "$pid" 2>/dev/null && fail "the game still runs 30 s after the $mode"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status"
tr -d "\r" <kest-debug.log | grep -qx "Shutdown complete" || fail "the shutdown was not logged"
finish
echo "The game opened its window and quit with status 0 after the $mode."
