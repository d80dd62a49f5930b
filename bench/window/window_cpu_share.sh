#!/usr/bin/env bash
# Host CPU share of `nocarrier --window` over the whole presentation at speed 1 on an Xvfb
# display (goal: at most 5 % of one core): the login, the raster bar for 8 s, the introduction,
# the menu, the tour (42 s of pages and the login scene), the way out through the epilogue and
# the credits held in the window until a key. Prints the process's CPU share per phase and
# overall, the wake-ups a second of the window's thread (the main one) and of the program's,
# and the X server's CPU share for comparison.
# usage: window_cpu_share.sh [NOCARRIER]   (default: build/app/nocarrier)
# Needs Xvfb and xdotool. Takes about 100 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
nocarrier="${1:-$root/build/app/nocarrier}"
ticks_per_second=$(getconf CLK_TCK)

source "$root/tests/window/xvfb_display.sh"

# User plus system CPU time of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Voluntary context switches (sleeps) of the process's thread named NAME, or of its main thread
# (the window's); nothing once the thread has ended.
wake_ups() {  # wake_ups PID [THREAD_NAME]
  local task
  for task in /proc/"$1"/task/*; do
    if [[ -z "${2:-}" && "${task##*/}" == "$1" ]] || [[ -n "${2:-}" && "$(cat "$task/comm" 2> /dev/null)" == "$2" ]]; then
      awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status"
      return
    fi
  done
}
now() { date +%s.%N; }

started=$(now)
at() {
  sleep "$(awk -v start="$started" -v at="$1" -v now="$(now)" \
    'BEGIN { wait = start + at - now; printf "%.3f", (wait > 0 ? wait : 0) }')"
}
"$nocarrier" --window > /dev/null 2> "$work/stderr" &
nocarrier_pid=$!
window=$(xdotool search --sync --name '^nocarrier$' | head -1)
xdotool windowfocus --sync "$window"

phase_names=() phase_ticks=() phase_seconds=() phase_window_wakes=() phase_program_wakes=()
last_ticks=$(cpu_ticks "$nocarrier_pid") last_time=$(now)
last_window=$(wake_ups "$nocarrier_pid") last_program=$(wake_ups "$nocarrier_pid" program)
xvfb_start=$(cpu_ticks "$xvfb_pid") first_ticks=$last_ticks first_time=$last_time
phase() {
  local ticks time window program
  ticks=$(cpu_ticks "$nocarrier_pid") time=$(now)
  window=$(wake_ups "$nocarrier_pid") program=$(wake_ups "$nocarrier_pid" program)
  phase_names+=("$1") phase_ticks+=($((ticks - last_ticks)))
  phase_seconds+=("$(awk -v a="$last_time" -v b="$time" 'BEGIN { printf "%.2f", b - a }')")
  phase_window_wakes+=($((window - last_window)))
  if [[ -n "$program" && -n "$last_program" ]]; then phase_program_wakes+=($((program - last_program))); else phase_program_wakes+=(-); fi
  last_ticks=$ticks last_time=$time last_window=$window last_program=$program
}

at 17.5 && phase "login (typed out)"
at 25.5 && phase "raster bar"
xdotool key space
at 33 && phase "title fade-in, introduction"
at 37 && phase "introduction held (still)"
xdotool key space
at 45 && phase "menu entrance, menu"
xdotool type 5 && xdotool key Return
at 60
xdotool type 6 && xdotool key Return  # waits in the keyboard buffer until the tour ends
at 92 && phase "tour"
at 98 && phase "epilogue"
total_ticks=$((last_ticks - first_ticks))
total_seconds=$(awk -v a="$first_time" -v b="$last_time" 'BEGIN { printf "%.2f", b - a }')
xvfb_ticks=$(($(cpu_ticks "$xvfb_pid") - xvfb_start))
xdotool key space
# The program ends on the credits; the window keeps them until a key.
sleep 1
phase "credits, program ending"
sleep 5
phase "credits held until a key"
xdotool key x
wait "$nocarrier_pid" || true
nocarrier_pid=""

share() { awk -v t="$1" -v s="$2" -v hz="$ticks_per_second" 'BEGIN { printf "%5.1f %%", 100 * t / hz / s }'; }
rate() { if [[ "$1" == - ]]; then echo "(ended)"; else awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; fi; }
printf '%-30s %8s %10s %14s %14s\n' "phase" "seconds" "CPU share" "window wakes/s" "program wakes/s"
for i in "${!phase_names[@]}"; do
  printf '%-30s %8s %10s %14s %14s\n' "${phase_names[$i]}" "${phase_seconds[$i]}" \
    "$(share "${phase_ticks[$i]}" "${phase_seconds[$i]}")" \
    "$(rate "${phase_window_wakes[$i]}" "${phase_seconds[$i]}")" "$(rate "${phase_program_wakes[$i]}" "${phase_seconds[$i]}")"
done
printf '%-30s %8s %10s\n' "whole presentation" "$total_seconds" "$(share "$total_ticks" "$total_seconds")"
printf '%-30s %8s %10s\n' "(the X server meanwhile)" "$total_seconds" "$(share "$xvfb_ticks" "$total_seconds")"
