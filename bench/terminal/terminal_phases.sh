#!/usr/bin/env bash
# What the presentation costs in an 80x25 tmux pane, phase by phase, at speed 1: our CPU share
# and the tmux server's (from /proc/PID/schedstat, in nanoseconds), the wake-ups per second of
# each of our threads (its voluntary context switches), what reaches the terminal (bytes per
# second, and bytes per write to the terminal: one write is one drawn frame) and our resident
# memory (now and at its peak, VmHWM). Then the raster bar held at --speed 64.
#
# usage: terminal_phases.sh [--runs N] [--quick] [--256] NOCARRIER [NOCARRIER...]
# Several builds are run in turn, N times each (default 1), and the medians printed per build:
# measure an earlier build side by side with this one on a machine whose load varies.
# --quick measures the opening only (login, bar, fades, the introduction hold, the menu), 45 s
# a run instead of 105 s. The pane announces 24-bit colour unless --256 is given.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=1 quick=0 colorterm=truecolor
builds=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --quick) quick=1; shift ;;
    --256) colorterm=""; shift ;;
    *) builds+=("$(realpath "$1")"); shift ;;
  esac
done
((${#builds[@]})) || builds=("$root/build/app/nocarrier")
command -v tmux > /dev/null || { echo "needs tmux" >&2; exit 1; }

work="$(mktemp -d)"
socket="nocarrier-bench-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2> /dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$root/bench/phase_clock.sh"

# One line per thread: TID NAME SWITCHES WCHAR SYSCW RCHAR (the name made one word).
threads() {
  local task name switches io
  for task in /proc/"$1"/task/*; do
    name="$(tr ' ' '_' < "$task/comm" 2> /dev/null)" || continue
    [[ "${task##*/}" == "$1" ]] && name="main:$name"  # the back end's
    switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2> /dev/null) || continue
    io=$(awk '/^wchar/ { w = $2 } /^syscw/ { c = $2 } /^rchar/ { r = $2 } END { print w, c, r }' "$task/io" 2> /dev/null) || continue
    echo "${task##*/} $name $switches $io"
  done
}

# Measures one phase of SECONDS and appends its figures to $data as
# "BUILD|PHASE|METRIC|VALUE" lines.
measure() {  # measure BUILD_INDEX PHASE SECONDS
  local build=$1 phase=$2 seconds=$3 t0 t1 our0 our1 tmux0 tmux1 elapsed
  threads "$pid" > "$work/threads.0"
  t0=$(now) our0=$(cpu_ns "$pid") tmux0=$(cpu_ns "$server")
  sleep "$seconds"
  t1=$(now) our1=$(cpu_ns "$pid") tmux1=$(cpu_ns "$server")
  threads "$pid" > "$work/threads.1"
  # Resident memory at the phase's end and the peak so far, in MB.
  awk -v p="$build|$phase" '/^VmRSS/ { printf "%s|RSS MB|%.2f\n", p, $2 / 1024 }
    /^VmHWM/ { printf "%s|peak RSS MB (VmHWM)|%.2f\n", p, $2 / 1024 }' "/proc/$pid/status" >> "$data"
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  {
    awk -v e="$elapsed" -v o="$((our1 - our0))" -v t="$((tmux1 - tmux0))" -v p="$build|$phase" 'BEGIN {
      printf "%s|our CPU %%|%.3f\n", p, 100 * o / 1e9 / e
      printf "%s|tmux CPU %%|%.3f\n", p, 100 * t / 1e9 / e }'
    # Threads matched by id; each named by its name, or by its place when unnamed. Frames reach
    # the terminal from the program thread, what the terminal did not take at once from the main
    # thread (earlier builds drew on either); both also write one byte at a time to the main
    # thread's wake pipe, which the main thread alone reads (its reads in a phase are that pipe's
    # bytes, no key being typed then): those bytes and writes are taken off.
    awk -v e="$elapsed" -v p="$build|$phase" '
      NR == FNR { before[$1] = $3; wchar[$1] = $4; syscw[$1] = $5; rchar[$1] = $6; next }
      ($1 in before) {
        name = $2
        if (name !~ /^main:/ && seen[name]++) name = name "#" seen[name]
        printf "%s|wake-ups/s %s|%.1f\n", p, name, ($3 - before[$1]) / e
        if (name ~ /^main:/ || name == "program") { bytes += $4 - wchar[$1]; writes += $5 - syscw[$1] }
        if (name ~ /^main:/) wakes = $6 - rchar[$1]
      }
      END {
        bytes -= wakes; writes -= wakes
        printf "%s|bytes/s to the terminal|%.0f\n", p, bytes / e
        printf "%s|bytes per write|%.0f\n", p, (writes > 0 ? bytes / writes : 0)
      }' "$work/threads.0" "$work/threads.1"
  } >> "$data"
}

start_show() {  # start_show NOCARRIER SPEED
  tm kill-server 2> /dev/null || true
  rm -f "$work/pid"
  cat > "$work/run.sh" << SCRIPT
#!/bin/sh
cd "$root/documents"
export COLORTERM="$colorterm"
echo \$\$ > "$work/pid"
exec "$1" --speed $2
SCRIPT
  chmod +x "$work/run.sh"
  tm new-session -d -x 80 -y 25 "$work/run.sh"
  tm set -g window-size manual
  for _ in $(seq 100); do [[ -s "$work/pid" ]] && break; sleep 0.05; done
  started=$(now)
  pid=$(cat "$work/pid")
  server=$(tm display -p '#{pid}')
}


data="$work/data"
: > "$data"
for run in $(seq "$runs"); do
  for b in "${!builds[@]}"; do
    echo "run $run of $runs: ${builds[$b]}" >&2
    start_show "${builds[$b]}" 1
    phase_at "$b" 2 14 "login (typed out)"
    phase_at "$b" 19 25 "raster bar"
    tm send-keys space
    phase_at "$b" 25.3 26.8 "title fade-in"
    phase_at "$b" 33 37 "introduction hold"
    tm send-keys space
    phase_at "$b" 37.4 40.2 "menu entrance (fades)"
    phase_at "$b" 41.5 45 "menu idle"
    if ((quick)); then
      tm kill-server
    else
      tm send-keys 5 Enter
      phase_at "$b" 46 59.5 "tour (first pages)"
      tm send-keys 6 Enter  # waits in the keyboard buffer until the tour ends
      # The login scene ends at 70 s; pages 3 to 7 are held 3 s each, 8 and 9 have blinking cells.
      phase_at "$b" 60 69.5 "tour (login scene)"
      phase_at "$b" 70.5 84 "tour (pages 3-7 held)"
      phase_at "$b" 85 91 "tour (pages 8-9, blinking)"
      phase_at "$b" 99 102 "epilogue hold"
      tm send-keys space
      at 104
      tm kill-server 2> /dev/null || true
    fi
    start_show "${builds[$b]}" 64
    phase_at "$b" 2 7 "raster bar at --speed 64"
    tm kill-server
  done
done

# The median of each figure per build.
for b in "${!builds[@]}"; do
  echo
  echo "== ${builds[$b]} (median of $runs)"
  awk -F'|' -v b="$b" '$1 == b {
      key = $2 "|" $3
      if (!(key in count)) order[++n] = key
      values[key, ++count[key]] = $4
    }
    END {
      last = ""
      for (i = 1; i <= n; i++) {
        key = order[i]; split(key, part, "|")
        m = count[key]
        for (x = 1; x <= m; x++) v[x] = values[key, x]
        for (x = 2; x <= m; x++) { t = v[x]; y = x - 1; while (y > 0 && v[y] > t) { v[y + 1] = v[y]; y-- } v[y + 1] = t }
        median = m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
        if (part[1] != last) { printf "%s\n", part[1]; last = part[1] }
        printf "    %-34s %10.3f\n", part[2], median
      }
    }' "$data"
done
