#!/usr/bin/env bash
# --demo in a window (on an Xvfb display): the show walks itself to the credits with no key
# pressed, the window shows the same credits as a headless run of the demonstration, keeps them
# until a key, and the exit code is 0.
# usage: window_demo_e2e.sh NOCARRIER SCREENSHOT_CHECK ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb, xdotool or import is missing.
set -uo pipefail
nocarrier="$1" check="$2" artifacts="$3"
for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
source "$(dirname "${BASH_SOURCE[0]}")/../window/xvfb_display.sh"

"$nocarrier" --demo --screenshot-at 100s "$artifacts/credits-reference.png" || exit 1

# Eight times real time: the demonstration's 94 s in about 12 s.
"$nocarrier" --window --demo --speed 8 > "$work/stdout" 2> "$work/stderr" &
nocarrier_pid=$!
window=$(xdotool search --sync --name '^nocarrier$' | head -1)
failed=0
shown=0
sleep 10
for _ in $(seq 60); do  # up to 30 s more on a loaded machine
  import -window "$window" "$artifacts/credits.png" 2> /dev/null &&
    "$check" same "$artifacts/credits.png" "$artifacts/credits-reference.png" > "$work/check.log" 2>&1 && { shown=1; break; }
  sleep 0.5
done
if ((shown == 0)); then
  echo "the window never showed the demonstration's credits: $(cat "$work/check.log")" >&2
  failed=1
fi
if ! kill -0 "$nocarrier_pid" 2> /dev/null; then
  echo "the window did not keep the last screen" >&2
  failed=1
fi
xdotool windowfocus --sync "$window" 2> /dev/null
xdotool key x
status=0
for _ in $(seq 100); do
  kill -0 "$nocarrier_pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$nocarrier_pid" 2> /dev/null; then
  echo "a key did not end the held last screen" >&2
  kill "$nocarrier_pid"
  failed=1
fi
wait "$nocarrier_pid" || status=$?
nocarrier_pid=""
if ((status != 0)); then
  echo "nocarrier --window --demo ended with exit code $status: $(cat "$work/stderr")" >&2
  failed=1
fi
((failed == 0)) && echo "the demonstration played in the window to the credits"
exit "$failed"
