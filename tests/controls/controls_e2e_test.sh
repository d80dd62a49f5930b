#!/usr/bin/env bash
# The host controls in a real terminal (tmux): --start-at opens where it was asked to within
# moments of wall time, Alt+Left goes back a chapter, Ctrl+F5 writes the frame on the screen as
# the headless machine draws it.
# Usage: controls_e2e_test.sh NOCARRIER CASE
set -uo pipefail
export LC_ALL=C.UTF-8

nocarrier="$(realpath -m "$1")"
case_name="$2"
command -v tmux > /dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
[[ -x "$nocarrier" ]] || { echo "SKIP: $nocarrier is not built"; exit 77; }

work="$(mktemp -d)"
socket="nocarrier-controls-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2> /dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# The show in an 80x25 pane, in the work folder; the wall time it was started at (ms).
start() {
  mkdir -p "$work/pictures"
  started_ms=$(date +%s%3N)
  tm new-session -d -s show -x 80 -y 25 \
    "cd '$work' && XDG_PICTURES_DIR='$work/pictures' '$nocarrier' $*; echo \$? > '$work/exit'; sleep 600"
}
screen() { tm capture-pane -p -t show; }
# Waits up to SECONDS for TEXT on the screen; the wall time since the start when it came, in ms.
wait_for() {
  local text="$1" seconds="$2"
  local deadline=$(($(date +%s%3N) + seconds * 1000))
  while (($(date +%s%3N) < deadline)); do
    if screen | grep -qF -- "$text"; then
      seen_after_ms=$(($(date +%s%3N) - started_ms))
      return 0
    fi
    sleep 0.05
  done
  return 1
}

readonly tour_page_1="page 1 of 9"
readonly menu="Take the tour"

case "$case_name" in
  "start at the tour, back to the menu")
    start --demo --start-at 40s
    if wait_for "$tour_page_1" 5; then
      echo "the tour came $seen_after_ms ms after the start"
      ((seen_after_ms <= 2000)) || fail "the tour came $seen_after_ms ms after the start, not within 2 s"
    else
      fail "no tour: $(screen)"
    fi
    # 40.1 s is the tour's first page: within its first two seconds back goes to the menu.
    tm send-keys -t show M-Left
    wait_for "$menu" 3 || fail "Alt+Left did not go back to the menu: $(screen)"
    screen | grep -qF -- "$tour_page_1" && fail "the tour is still on the screen"
    # The demonstration goes on from the menu as it went: its Enter plays the tour again.
    wait_for "$tour_page_1" 8 || fail "the show did not go on from the menu"
    ;;
  "Ctrl+F5 writes the frame the headless machine draws")
    command -v compare > /dev/null || { echo "SKIP: no ImageMagick compare"; exit 77; }
    start --demo --start-at 40s
    wait_for "$tour_page_1" 5 || fail "no tour: $(screen)"
    tm send-keys -t show C-F5
    shot=""
    # The name is taken first, as an empty file, and the picture renamed over it when complete.
    for _ in $(seq 60); do
      shot="$(ls "$work/pictures"/nocarrier-*.png 2> /dev/null | head -1)"
      [[ -n "$shot" ]] && grep -qa IEND "$shot" && break
      sleep 0.05
    done
    [[ "$shot" =~ /nocarrier-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "no screenshot in the pictures folder: $(ls "$work/pictures")"
    # The frame's virtual time is in the picture: the headless machine draws the same frame.
    at_ms="$(grep -ao 'virtual time [0-9]* ms' "$shot" | grep -o '[0-9]*')"
    [[ -n "$at_ms" ]] || fail "no virtual time in $shot"
    "$nocarrier" --demo --screenshot-at "${at_ms}ms" "$work/headless.png" || fail "no headless screenshot"
    different="$(compare -metric AE "$shot" "$work/headless.png" null: 2>&1)"
    echo "$(basename "$shot"): the frame at $at_ms ms, $different pixels differ from the headless one"
    [[ "$different" == "0" ]] || fail "$different pixels differ from the headless frame at $at_ms ms"
    screen | grep -qF -- "$tour_page_1" || fail "the screenshot key changed the screen: $(screen)"
    ;;
  *) echo "no case '$case_name'"; exit 2 ;;
esac
((failures == 0)) && echo "PASS [$case_name]"
exit $((failures > 0))
