#!/usr/bin/env bash
# Host CPU share of `nocarrier --window` over the whole presentation at speed 1 on an Xvfb
# display (goals: at most 2.5 % of one core in the raster bar, 0.2 % while the introduction is
# held): the login, the raster bar for 8 s, the introduction, the menu, the tour (42 s of pages
# and the login scene), the way out through the epilogue and the credits held in the window
# until a key. Prints per phase the process's CPU share (from /proc/PID/task/*/schedstat, in
# nanoseconds), the wake-ups a second of the window's thread (the main one) and of the
# program's, and over the whole show our share and the X server's.
#
# usage: window_cpu_share.sh [--runs N] [NOCARRIER...]   (default: build/app/nocarrier)
# Several builds are run in turn, N times each (default 1), and the medians printed per build:
# measure an earlier build side by side with this one on a machine whose load varies.
# Needs Xvfb and xdotool. Takes about 100 s a run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=1
builds=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    *) builds+=("$(realpath "$1")"); shift ;;
  esac
done
((${#builds[@]})) || builds=("$root/build/app/nocarrier")

source "$root/tests/window/xvfb_display.sh"
source "$root/bench/phase_clock.sh"

# One line per thread of a process: TID CPU_NANOSECONDS NAME VOLUNTARY_SWITCHES (the main
# thread, the window's, named "main").
threads() {
  local task name
  for task in /proc/"$1"/task/*; do
    name="$(cat "$task/comm" 2> /dev/null)" || continue
    [[ "${task##*/}" == "$1" ]] && name=main
    echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2> /dev/null || echo 0) ${name// /_}" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2> /dev/null || echo 0)"
  done
}

# Figures of the phase since the last call, appended to $data as "BUILD|PHASE|METRIC|VALUE":
# threads matched by id, so that a thread that ends takes nothing away.
phase() {  # phase BUILD PHASE
  local time
  threads "$nocarrier_pid" > "$work/threads.1"
  time=$(now)
  awk -v e="$(awk -v a="$last_time" -v b="$time" 'BEGIN { print b - a }')" -v p="$1|$2" '
    NR == FNR { ns[$1] = $2; wakes[$1] = $4; next }
    { cpu += $2 - ($1 in ns ? ns[$1] : 0) }
    ($1 in wakes) && ($3 == "main" || $3 == "program") { woke[$3] = ($4 - wakes[$1]) / e }
    END {
      printf "%s|CPU %%|%.3f\n", p, 100 * cpu / 1e9 / e
      printf "%s|window wakes/s|%.1f\n", p, woke["main"]
      if ("program" in woke) printf "%s|program wakes/s|%.1f\n", p, woke["program"]
    }' "$work/threads.0" "$work/threads.1" >> "$data"
  mv "$work/threads.1" "$work/threads.0"
  last_time=$time
}

started=0

show() {  # show BUILD_INDEX
  local b=$1 first_ns first_time xvfb_ns seconds
  started=$(now)
  "${builds[$b]}" --window > /dev/null 2> "$work/stderr" &
  nocarrier_pid=$!
  window=$(xdotool search --sync --name '^nocarrier$' | head -1)
  xdotool windowfocus --sync "$window"
  threads "$nocarrier_pid" > "$work/threads.0"
  last_time=$(now) first_time=$last_time
  first_ns=$(cpu_ns "$nocarrier_pid") xvfb_ns=$(cpu_ns "$xvfb_pid")

  at 17.5 && phase "$b" "login (typed out)"
  at 25.5 && phase "$b" "raster bar"
  xdotool key space
  at 33 && phase "$b" "title fade-in, introduction"
  at 37 && phase "$b" "introduction held (still)"
  xdotool key space
  at 45 && phase "$b" "menu entrance, menu"
  # The tour: the blackout (3.6 s of fades), two pages held, the login scene from 55 s to 70 s,
  # pages 3 to 7 held 3 s each, pages 8 and 9 (with blinking cells) from 85 s to 91 s.
  xdotool type 5 && xdotool key Return
  at 60
  xdotool type 6 && xdotool key Return  # waits in the keyboard buffer until the tour ends
  at 70.5 && phase "$b" "tour: blackout, 2 pages, login"
  at 84 && phase "$b" "tour: pages 3-7 held"
  at 91.5 && phase "$b" "tour: pages 8-9 (blinking)"
  # The way out: the blackout, then the epilogue held until a key.
  at 95.5 && phase "$b" "epilogue entrance (fades)"
  at 98 && phase "$b" "epilogue held (still)"
  seconds=$(awk -v a="$first_time" -v b="$(now)" 'BEGIN { print b - a }')
  awk -v p="$b|whole presentation" -v o="$(($(cpu_ns "$nocarrier_pid") - first_ns))" \
    -v x="$(($(cpu_ns "$xvfb_pid") - xvfb_ns))" -v s="$seconds" 'BEGIN {
      printf "%s|CPU %%|%.3f\n", p, 100 * o / 1e9 / s
      printf "%s|X server CPU %%|%.3f\n", p, 100 * x / 1e9 / s }' >> "$data"
  xdotool key space
  # The program ends on the credits; the window keeps them until a key.
  sleep 1
  phase "$b" "credits, program ending"
  sleep 5
  phase "$b" "credits held until a key"
  xdotool key x
  wait "$nocarrier_pid" || true
  nocarrier_pid=""
}

data="$work/data"
: > "$data"
for run in $(seq "$runs"); do
  for b in "${!builds[@]}"; do
    echo "run $run of $runs: ${builds[$b]}" >&2
    show "$b"
  done
done

# The median of each figure per build, a line per phase.
for b in "${!builds[@]}"; do
  echo
  echo "== ${builds[$b]} (median of $runs, load average now $(cut -d' ' -f1-3 /proc/loadavg))"
  awk -F'|' -v b="$b" '$1 == b {
      if (!($2 in seen)) { seen[$2] = 1; phases[++n] = $2 }
      key = $2 "|" $3
      values[key, ++count[key]] = $4
    }
    function median(key,   m, x, y, t, v) {
      m = count[key]
      if (!m) return "-"
      for (x = 1; x <= m; x++) v[x] = values[key, x]
      for (x = 2; x <= m; x++) { t = v[x]; y = x - 1; while (y > 0 && v[y] > t) { v[y + 1] = v[y]; y-- } v[y + 1] = t }
      return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    END {
      printf "%-30s %9s %15s %16s\n", "phase", "CPU %", "window wakes/s", "program wakes/s"
      for (i = 1; i <= n; i++) {
        p = phases[i]
        if (p == "whole presentation") continue
        printf "%-30s %9.3f %15s %16s\n", p, median(p "|CPU %"), median(p "|window wakes/s"), median(p "|program wakes/s")
      }
      printf "%-30s %9.3f   (the X server meanwhile: %.3f %%)\n", "whole presentation",
        median("whole presentation|CPU %"), median("whole presentation|X server CPU %")
    }' "$data"
done
