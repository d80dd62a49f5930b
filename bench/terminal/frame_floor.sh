#!/usr/bin/env bash
# What this host charges a process for 70 frames a second in an 80x25 tmux pane apart from
# making them: one futex sleep to an absolute deadline and one write of BYTES a frame, in raw
# mode (frame_floor_bench). The least our process can cost at speed 1 while the screen changes;
# compare with terminal_phases.sh's figures (a raster-bar frame is ~2.5 KB).
#
# usage: frame_floor.sh [--runs N] [--build DIR] [BYTES...]   (default: 0 2500; N 3)
# Each size runs N times, 10 s each, the sizes in turn; prints all runs and the median.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=3 build="$root/build" sizes=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) sizes+=("$1"); shift ;;
  esac
done
((${#sizes[@]})) || sizes=(0 2500)
bench="$build/bench/terminal/frame_floor_bench"
[[ -x "$bench" ]] || { echo "build $bench first" >&2; exit 1; }
command -v tmux > /dev/null || { echo "needs tmux" >&2; exit 1; }

work="$(mktemp -d)"
socket="nocarrier-floor-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2> /dev/null || true; rm -rf "$work"' EXIT

for run in $(seq "$runs"); do
  for size in "${sizes[@]}"; do
    echo "run $run of $runs: $size bytes a frame" >&2
    tm kill-server 2> /dev/null || true
    rm -f "$work/done"
    tm new-session -d -x 80 -y 25 "'$bench' $size 700 2>> '$work/figures'; touch '$work/done'"
    for _ in $(seq 600); do [[ -e "$work/done" ]] && break; sleep 0.1; done
  done
done
tm kill-server 2> /dev/null || true

# "bytes N: X us a frame (P % of a core ...), S involuntary switches a frame"
awk '{ sub(":", "", $2); us[$2] = us[$2] " " $3; share[$2] = share[$2] " " substr($7, 2); switches[$2] = switches[$2] " " $(NF - 4) }
  function median(list,   v, n, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) { t = v[i]; j = i - 1; while (j > 0 && v[j] + 0 > t + 0) { v[j + 1] = v[j]; j-- } v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    for (size in us) printf "%6s bytes a frame: %6.1f us a frame, %.3f %% of a core, %.2f involuntary switches a frame (median; runs:%s)\n",
      size, median(us[size]), median(share[size]), median(switches[size]), us[size]
  }' "$work/figures" | sort -n
