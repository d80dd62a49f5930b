#!/usr/bin/env bash
# The window taken away from outside: closed by another client (xdotool windowclose) while the
# bar sweeps, while the menu waits and while a document is open, its connection killed (xdotool
# windowkill), and the X server gone. Each ends the show as a second Ctrl-Break does, with exit code 255, and a lost
# display says so in one line: no X error, no Xlib message, nothing left running.
# usage: window_lost_e2e.sh NOCARRIER ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
nocarrier="$1" artifacts="$2"
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
mkdir -p "$artifacts"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
speed=4
failed=0
fail() { echo "FAIL [$case_name]: $*" >&2; failed=1; }

# A command interpreter that ignores the hang-up and SIGTERM, and says who it is.
cat > "$work/stubborn" << SCRIPT
#!/bin/sh
trap '' HUP TERM
echo \$\$ > "$work/stubborn.pid"
exec sleep 600
SCRIPT
chmod +x "$work/stubborn"

# Starts the show in a window; $window is its X window once it is mapped.
start() {
  COMSPEC="$work/stubborn" "$nocarrier" --window --speed "$speed" > "$work/stdout" 2> "$work/stderr" &
  nocarrier_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^nocarrier$' | head -1)
  [[ -n "$window" ]] || fail "no window"
}

# Waits up to 10 s for the show to end; its exit code must be 255 and its standard error must
# hold nothing of X's own (and, for a lost display, the one line that says so).
expect_end() {  # expect_end [LINE]
  for _ in $(seq 100); do kill -0 "$nocarrier_pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$nocarrier_pid" 2> /dev/null; then
    fail "still running 10 s later"
    kill -KILL "$nocarrier_pid"
  fi
  wait "$nocarrier_pid"
  local code=$?
  nocarrier_pid=""
  [[ $code -eq 255 ]] || fail "exit code $code, expected 255: $(head -c 400 "$work/stderr")"
  grep -qiE "X Error|XIO|BadWindow|BadDrawable|Major opcode" "$work/stderr" && fail "X's own message: $(head -c 400 "$work/stderr")"
  if [[ -n "${1:-}" ]]; then
    grep -q "$1" "$work/stderr" || fail "no '$1' in: $(head -c 400 "$work/stderr")"
    [[ $(wc -l < "$work/stderr") -eq 1 ]] || fail "not one line: $(head -c 400 "$work/stderr")"
  else
    [[ -s "$work/stderr" ]] && fail "said: $(head -c 400 "$work/stderr")"
  fi
  cp "$work/stderr" "$artifacts/$(tr ' ' _ <<< "$case_name").stderr"
}

# Sleeps for `seconds` of the show's virtual time.
after_virtual() { sleep "$(awk -v s="$1" -v speed="$speed" 'BEGIN { printf "%.3f", s / speed }')"; }
# A key ends the bar, the next the introduction; the menu then waits.
to_menu() {
  after_virtual 19
  xdotool key --window "$window" space
  after_virtual 8
  xdotool key --window "$window" space
  after_virtual 6
}

case_name="closed during the bar"
start
after_virtual 19
xdotool windowclose "$window"
expect_end

# At the menu nothing is drawn while the show waits for a key: the close is seen all the same.
case_name="closed at the menu"
start
to_menu
xdotool windowclose "$window"
expect_end

# A document open in the window: its program on the window's terminal is ended too.
case_name="closed during a document"
rm -f "$work/stubborn.pid"
start
to_menu
xdotool type --window "$window" 1
xdotool key --window "$window" Return
for _ in $(seq 100); do [[ -s "$work/stubborn.pid" ]] && break; sleep 0.1; done
[[ -s "$work/stubborn.pid" ]] || fail "the command interpreter did not start"
xdotool windowclose "$window"
expect_end
for _ in $(seq 50); do kill -0 "$(cat "$work/stubborn.pid")" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$(cat "$work/stubborn.pid")" 2> /dev/null; then
  fail "the command interpreter was left running"
  kill -KILL "$(cat "$work/stubborn.pid")"
fi

case_name="connection killed"
start
sleep 1
xdotool windowkill "$window"
expect_end "the display went away"

case_name="X server gone"
start
sleep 1
kill "$xvfb_pid"
xvfb_pid=""
expect_end "the display went away"

((failed == 0)) && echo "every lost window ended the show cleanly"
exit "$failed"
