#!/usr/bin/env bash
# The real nocarrier in a real window: runs `nocarrier --window` on an Xvfb display, types with
# xdotool, captures the window with ImageMagick's import during the title's raster bar and at
# the menu, checks both, and leaves through menu choice 6: the credits stay in the window until
# a key, then the exit code is 0.
# usage: window_e2e.sh NOCARRIER SCREENSHOT_CHECK ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
nocarrier="$1" check="$2" artifacts="$3"

# The virtual clock runs 4 times real time: the login's 15 s pass in under 4 s.
speed=4
source "$(dirname "${BASH_SOURCE[0]}")/window_session.sh"
shoot_references

"$nocarrier" --window --speed "$speed" > "$work/stdout" 2> "$work/stderr" &
nocarrier_pid=$!
window=$(xdotool search --sync --name '^nocarrier$' | head -1)
xdotool windowfocus --sync "$window"
echo "window $window $(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')"

failed=0
# The raster bar sweeps from about 17.3 s on, until a key is pressed.
after_virtual 19
capture_until "$artifacts/raster-bar.png" band "$artifacts/raster-bar.png" || failed=1
xdotool key space
# The title fades in, a second's pause, the introduction's fade out (keys dropped) and fade in:
# 4.6 s, then the introduction waits for a key.
# A loaded machine may lag behind the waits: the key comes once the introduction shows.
after_virtual 8
tries=40 capture_until "$artifacts/intro.png" same "$artifacts/intro.png" "$artifacts/intro-reference.png" || failed=1
xdotool key space
# The menu's entrance: two fades of 1.8 s.
after_virtual 5
capture_until "$artifacts/menu.png" same "$artifacts/menu.png" "$artifacts/menu-reference.png" || failed=1
xdotool type 6
xdotool key Return
# The blackout, then the epilogue waits for a key; the program ends on the credits, and the
# window keeps them until a key.
after_virtual 6
tries=40 capture_until "$artifacts/epilogue.png" same "$artifacts/epilogue.png" "$artifacts/epilogue-reference.png" ||
  failed=1
xdotool key space
after_virtual 4
capture_until "$artifacts/credits.png" same "$artifacts/credits.png" "$artifacts/credits-reference.png" || failed=1
sleep 1
if ! kill -0 "$nocarrier_pid" 2> /dev/null; then
  echo "the window did not keep the last screen" >&2
  failed=1
fi
xdotool key shift  # a modifier alone does not end the hold
sleep 0.5
if ! kill -0 "$nocarrier_pid" 2> /dev/null; then
  echo "the window ended its hold on Shift" >&2
  failed=1
fi
xdotool key x

expect_clean_exit
echo "screenshots in $artifacts"
exit "$failed"
