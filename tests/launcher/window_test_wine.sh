#!/bin/sh
# Runs the launcher's window tests under Wine in a virtual X display:
#   window_test_wine.sh WINESERVER XVFB_RUN WINE TEST_PROGRAM
# A Wine server left by earlier tests keeps its desktop on an Xvfb display that has closed since: it is ended first
# (the test runs alone), so that the window opens on this test's own display. The test program's windows are not
# handed to a window manager (Wine's per-program setting "Managed" = "N"): the virtual display has none, and Wine
# would otherwise wait two seconds for one at every window it hides or destroys, that is at the end of every case.
wineserver=$1
xvfb_run=$2
wine=$3
program=$4
"$wineserver" -k 2>/dev/null
"$wine" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")\\X11 Driver" /v Managed /d N /f \
    >/dev/null 2>&1 || echo "window_test_wine.sh: could not set Managed = N; each case waits for a window manager" >&2
"$wineserver" -w
# A starting display number taken from the process id keeps runs that start together apart (see tests/game/window_test.sh).
exec "$xvfb_run" -a -n $((100 + $$ % 800)) "$wine" "$program"
