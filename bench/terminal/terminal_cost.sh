#!/usr/bin/env bash
# What the terminal itself spends on the show's raster bar, our live stream beside a player's:
# `asciinema play` of a .cast of the same show (recorded by the first build). xterm and kitty
# on an Xvfb display, and a detached 80x25 tmux pane (its server); each at 80x25, the bar
# measured from 19 to 25 s after the start, runs interleaved (every stream in turn, N rounds).
# Printed per terminal and stream, medians: the terminal's CPU (every thread of its process,
# from /proc/PID/schedstat), the X server's for the terminals on the display, and what the
# writer wrote to the terminal (KB/s).
#
# usage: terminal_cost.sh [--runs N] [--terminals "xterm tmux kitty"] NOCARRIER [NOCARRIER...]
# xterm strips COLORTERM from its child's environment: it is given inside (env COLORTERM=...),
# as kitty sets it itself; tmux's pane is given it too, so every stream is in 24-bit colour.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=3 terminals="xterm tmux kitty"
builds=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --terminals) terminals="$2"; shift 2 ;;
    *) builds+=("$(realpath "$1")"); shift ;;
  esac
done
((${#builds[@]})) || builds=("$root/build/app/nocarrier")
for tool in asciinema Xvfb; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done
for terminal in $terminals; do
  command -v "$terminal" > /dev/null || { echo "needs $terminal" >&2; exit 1; }
done

work="$(mktemp -d)"
socket="nocarrier-cost-$$"
xvfb_pid="" terminal_pid=""
tm() { tmux -L "$socket" -f /dev/null "$@"; }
stop_terminal() {
  if [[ -n "$terminal_pid" ]]; then
    kill "$terminal_pid" 2> /dev/null || true
    wait "$terminal_pid" 2> /dev/null || true
  fi
  terminal_pid=""
  tm kill-server 2> /dev/null || true
}
cleanup() {
  stop_terminal
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$root/bench/phase_clock.sh"

"${builds[0]}" --record "$work/show.cast" --to 30s > /dev/null
streams=()
for b in "${!builds[@]}"; do streams+=("ours:$b"); done
streams+=(asciinema)

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# The command in the terminal: it notes its pid, then becomes the stream's writer.
write_run() {  # write_run STREAM
  local command
  case "$1" in
    asciinema) command="asciinema play '$work/show.cast'" ;;
    ours:*) command="'${builds[${1#ours:}]}'" ;;
  esac
  cat > "$work/run.sh" << SCRIPT
#!/bin/sh
cd "$root/documents"
echo \$\$ > "$work/pid"
exec $command
SCRIPT
  chmod +x "$work/run.sh"
}

start() {  # start TERMINAL STREAM: sets pid (the writer), terminal (the process measured)
  stop_terminal
  rm -f "$work/pid"
  write_run "$2"
  case "$1" in
    xterm)
      xterm -fa "DejaVu Sans Mono" -fs 10 -b 0 -bw 0 -bg black -fg white -geometry 80x25+0+0 \
        -e env COLORTERM=truecolor "$work/run.sh" > "$work/terminal.log" 2>&1 &
      terminal_pid=$! ;;
    kitty)
      kitty --config NONE -o font_family="DejaVu Sans Mono" -o font_size=10 -o window_padding_width=0 \
        -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
        -o cursor_blink_interval=0 -o enable_audio_bell=no "$work/run.sh" > "$work/terminal.log" 2>&1 &
      terminal_pid=$! ;;
    tmux)
      tm new-session -d -x 80 -y 25 "env COLORTERM=truecolor '$work/run.sh'"
      tm set -g window-size manual ;;
  esac
  for _ in $(seq 200); do [[ -s "$work/pid" ]] && break; sleep 0.05; done
  [[ -s "$work/pid" ]] || { echo "$1 did not start the stream" >&2; cat "$work/terminal.log" >&2; exit 1; }
  started=$(now)
  pid=$(cat "$work/pid")
  if [[ "$1" == tmux ]]; then terminal=$(tm display -p '#{pid}'); else terminal=$terminal_pid; fi
}

wchar() { awk '/^wchar/ { print $2 }' "/proc/$1/io" 2> /dev/null || echo 0; }

data="$work/data"
: > "$data"
measure() {  # measure KEY PHASE SECONDS
  local t0 t1 term0 term1 x0 x1 w0 w1
  t0=$(now) term0=$(cpu_ns "$terminal") x0=$(cpu_ns "$xvfb_pid") w0=$(wchar "$pid")
  sleep "$3"
  t1=$(now) term1=$(cpu_ns "$terminal") x1=$(cpu_ns "$xvfb_pid") w1=$(wchar "$pid")
  awk -v k="$1" -v e="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v t="$((term1 - term0))" \
    -v x="$((x1 - x0))" -v w="$((w1 - w0))" 'BEGIN {
      printf "%s|terminal CPU %%|%.3f\n", k, 100 * t / 1e9 / e
      printf "%s|X server CPU %%|%.3f\n", k, 100 * x / 1e9 / e
      printf "%s|KB/s written|%.1f\n", k, w / 1024 / e }' >> "$data"
}

for run in $(seq "$runs"); do
  for terminal_name in $terminals; do
    for stream in "${streams[@]}"; do
      echo "run $run of $runs: $terminal_name, $stream" >&2
      start "$terminal_name" "$stream"
      phase_at "$terminal_name|$stream" 19 25 "raster bar"
      stop_terminal
    done
  done
done

# The medians, a row per terminal and stream; "of player" is the median over the rounds of the
# terminal's CPU with this stream over that with the player's in the same round, which the
# machine's drift from round to round moves less than the figures themselves.
echo
echo "raster bar, 19-25 s, median of $runs"
for b in "${!builds[@]}"; do echo "ours:$b = ${builds[$b]}"; done
printf '%-8s %-10s %14s %10s %14s %12s\n' terminal stream "terminal CPU %" "of player" "X server CPU %" "KB/s written"
for terminal_name in $terminals; do
  for stream in "${streams[@]}"; do
    row="$(awk -F'|' -v t="$terminal_name" -v s="$stream" '$1 == t && $2 == s {
        values[$3, ++count[$3]] = $4
      }
      $1 == t && $2 == "asciinema" && $3 == "terminal CPU %" { player[++players] = $4 }
      function median(metric,   m, x, y, v, t) {
        m = count[metric]
        for (x = 1; x <= m; x++) v[x] = values[metric, x]
        for (x = 2; x <= m; x++) { t = v[x]; y = x - 1; while (y > 0 && v[y] > t) { v[y + 1] = v[y]; y-- } v[y + 1] = t }
        return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
      }
      END {
        for (k = 1; k <= players; k++) values["of player", k] = player[k] > 0 ? values["terminal CPU %", k] / player[k] : 0
        count["of player"] = players
        x = t == "tmux" ? "-" : sprintf("%.3f", median("X server CPU %"))
        printf "%14.3f %10.3f %14s %12.1f", median("terminal CPU %"), median("of player"), x, median("KB/s written")
      }' "$data")"
    printf '%-8s %-10s %s\n' "$terminal_name" "$stream" "$row"
  done
done
