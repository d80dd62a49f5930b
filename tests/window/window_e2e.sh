#!/usr/bin/env bash
# The real nocarrier in a real window: runs `nocarrier --window` on an Xvfb display, types with
# xdotool, captures the window with ImageMagick's import during the title's raster bar and at
# the menu, checks both, and leaves through menu choice 6 (exit code 0).
# usage: window_e2e.sh NOCARRIER SCREENSHOT_CHECK ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
nocarrier="$1" check="$2" artifacts="$3"

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

# The virtual clock runs 4 times real time: the login's 15 s pass in under 4 s.
speed=4
work="$(mktemp -d)"
xvfb_pid="" nocarrier_pid=""
cleanup() {
  [[ -n "$nocarrier_pid" ]] && kill "$nocarrier_pid" 2> /dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
echo "display $DISPLAY"

# What the menu looks like, from a headless run of the same keys on the virtual clock.
"$nocarrier" --headless --key 24s=Space --key 36s=Space --screenshot-at 46s "$artifacts/menu-reference.png"

started=$(date +%s.%N)
# Sleeps until `virtual` seconds of the presentation have passed.
at_virtual() {
  sleep "$(awk -v start="$started" -v at="$1" -v speed="$speed" -v now="$(date +%s.%N)" \
    'BEGIN { wait = start + at / speed - now; printf "%.3f", (wait > 0 ? wait : 0) }')"
}
"$nocarrier" --window --speed "$speed" > "$work/stdout" 2> "$work/stderr" &
nocarrier_pid=$!
window=$(xdotool search --sync --name '^nocarrier$' | head -1)
xdotool windowfocus --sync "$window"
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
echo "window $window $geometry"

at_virtual 22  # the raster bar sweeps from about 17.3 s on
import -window "$window" "$artifacts/raster-bar.png"
at_virtual 24
xdotool key space  # ends the bar
at_virtual 36
xdotool key space  # ends the introduction hold
at_virtual 46
import -window "$window" "$artifacts/menu.png"
xdotool type 6
xdotool key Return
at_virtual 54
xdotool key space  # ends the epilogue; the credits stay and the program ends

status=0
for _ in $(seq 100); do
  kill -0 "$nocarrier_pid" 2> /dev/null || break
  sleep 0.1
done
wait "$nocarrier_pid" || status=$?
nocarrier_pid=""

failed=0
"$check" band "$artifacts/raster-bar.png" || failed=1
"$check" same "$artifacts/menu.png" "$artifacts/menu-reference.png" || failed=1
if [[ "$status" -ne 0 ]]; then
  echo "nocarrier --window ended with exit code $status" >&2
  cat "$work/stderr" >&2
  failed=1
fi
echo "screenshots in $artifacts"
exit "$failed"
