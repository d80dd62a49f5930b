#!/usr/bin/env bash
# What the picture costs in real graphics terminals on an Xvfb display, phase by phase of the
# opening at speed 1: kitty with the kitty graphics protocol and xterm as a VT340 with sixels,
# each also with text cells for comparison. Per phase: our CPU share and the terminal's (every
# thread of each process, from /proc/PID/task/*/schedstat), and what reaches the terminal
# (bytes and frames per second, bytes per frame). The show runs on a pseudo-terminal of a
# small relay that passes everything through and counts the frames: each begins with
# synchronized output where the terminal knows it (kitty), else with its sixel image (xterm),
# else it is one write of ours (xterm's cells).
#
# usage: graphics_phases.sh [--runs N] [--only TERMINAL/MODE]... NOCARRIER [NOCARRIER...]
# TERMINAL/MODE is one of kitty/kitty, kitty/cells, xterm/sixel, xterm/cells (default all).
# Several builds are run in turn, N times each (default 1), and the medians printed per build.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=1
setups=()
builds=()
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --only) setups+=("$2"); shift 2 ;;
    *) builds+=("$(realpath "$1")"); shift ;;
  esac
done
((${#builds[@]})) || builds=("$root/build/app/nocarrier")
((${#setups[@]})) || setups=(kitty/kitty kitty/cells xterm/sixel xterm/cells)
for tool in Xvfb kitty xterm python3; do command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }; done

work="$(mktemp -d)"
xvfb_pid="" terminal_pid=""
stop_terminal() {
  if [[ -n "$terminal_pid" ]]; then
    kill "$terminal_pid" 2> /dev/null || true
    wait "$terminal_pid" 2> /dev/null || true
  fi
  terminal_pid=
}
cleanup() {
  stop_terminal
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$root/bench/phase_clock.sh"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Bytes and write calls of a process's main thread.
main_io() { awk '/^wchar/ { w = $2 } /^syscw/ { c = $2 } END { print w, c }' /proc/"$1"/task/"$1"/io; }
# The relay: the terminal's size (pixels too) on its pseudo-terminal, keys and answers in, the
# show's output out; on SIGUSR1 it writes "BYTES SYNCHRONIZED SIXELS" to the file in $COUNTS.
cat > "$work/relay.py" << 'SCRIPT'
import fcntl, os, pty, select, signal, sys, termios, tty
size = fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, size)
    os.execvp(sys.argv[1], sys.argv[1:])
tty.setraw(0)
counts = [0, 0, 0]
tail = b""
def report(*_):
    with open(os.environ["COUNTS"] + ".new", "w") as f:
        f.write("%d %d %d\n" % tuple(counts))
    os.replace(os.environ["COUNTS"] + ".new", os.environ["COUNTS"])
signal.signal(signal.SIGUSR1, report)
while True:
    try:
        ready, _, _ = select.select([0, master], [], [])
    except InterruptedError:
        continue
    if 0 in ready:
        os.write(master, os.read(0, 4096))
    if master in ready:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        os.write(1, data)
        seen = tail + data
        counts[0] += len(data)
        counts[1] += seen.count(b"\x1b[?2026h")
        counts[2] += seen.count(b"\x1bP")
        tail = seen[-7:]
        counts[1] -= tail.count(b"\x1b[?2026h")
        counts[2] -= tail.count(b"\x1bP")
os.waitpid(pid, 0)
SCRIPT
# "BYTES SYNCHRONIZED SIXELS" so far.
relay_counts() {
  rm -f "$work/counts"
  kill -USR1 "$relay_pid"
  for _ in $(seq 100); do [[ -s "$work/counts" ]] && break; sleep 0.01; done
  cat "$work/counts"
}

# Measures one phase of SECONDS; appends "BUILD|SETUP|PHASE|METRIC|VALUE" lines to $data.
measure() {  # measure KEY PHASE SECONDS
  local key=$1 phase=$2 seconds=$3 t0 t1 our0 our1 term0 term1 io0 io1 relay0 relay1
  relay0=$(relay_counts) io0=$(main_io "$pid") t0=$(now) our0=$(cpu_ns "$pid") term0=$(cpu_ns "$terminal_pid")
  sleep "$seconds"
  relay1=$(relay_counts) io1=$(main_io "$pid") t1=$(now) our1=$(cpu_ns "$pid") term1=$(cpu_ns "$terminal_pid")
  awk -v a="$t0" -v b="$t1" -v o="$((our1 - our0))" -v t="$((term1 - term0))" -v io0="$io0" -v io1="$io1" \
    -v r0="$relay0" -v r1="$relay1" -v p="$key|$phase" 'BEGIN {
      e = b - a; split(io0, x, " "); split(io1, y, " "); split(r0, c, " "); split(r1, d, " ")
      bytes = d[1] - c[1]; frames = d[2] - c[2]
      if (frames == 0) frames = d[3] - c[3]
      if (frames == 0 && bytes > 0) frames = y[2] - x[2]
      printf "%s|our CPU %%|%.3f\n", p, 100 * o / 1e9 / e
      printf "%s|terminal CPU %%|%.3f\n", p, 100 * t / 1e9 / e
      printf "%s|bytes/s to the terminal|%.0f\n", p, bytes / e
      printf "%s|frames/s|%.1f\n", p, frames / e
      printf "%s|bytes per frame|%.0f\n", p, (frames > 0 ? bytes / frames : 0) }' >> "$data"
}

start_show() {  # start_show NOCARRIER TERMINAL MODE
  local nocarrier=$1 terminal=$2 mode=$3
  rm -f "$work/pid" "$work/relay.pid"
  cat > "$work/show.sh" << SCRIPT
#!/bin/sh
cd "$root/documents"
echo \$\$ > "$work/pid"
exec "$nocarrier" --graphics $mode --key 25s=Space --key 37s=Space
SCRIPT
  cat > "$work/run.sh" << SCRIPT
#!/bin/sh
echo \$\$ > "$work/relay.pid"
COUNTS="$work/counts" exec python3 "$work/relay.py" sh "$work/show.sh"
SCRIPT
  chmod +x "$work/show.sh"
  chmod +x "$work/run.sh"
  case "$terminal" in
    kitty)
      kitty --config NONE -o font_family="DejaVu Sans Mono" -o font_size=10 -o window_padding_width=0 \
        -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
        -o enable_audio_bell=no "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
    xterm)
      xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 1024' -fa "DejaVu Sans Mono" -fs 10 -b 0 -bw 0 \
        -geometry 80x25+0+0 -e "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
  esac
  terminal_pid=$!
  for _ in $(seq 300); do [[ -s "$work/pid" ]] && break; sleep 0.05; done
  started=$(now)
  pid=$(cat "$work/pid") relay_pid=$(cat "$work/relay.pid")
}


data="$work/data"
: > "$data"
for run in $(seq "$runs"); do
  for b in "${!builds[@]}"; do
    for setup in "${setups[@]}"; do
      echo "run $run of $runs: ${builds[$b]} in $setup" >&2
      start_show "${builds[$b]}" "${setup%/*}" "${setup#*/}"
      key="$b|$setup"
      phase_at "$key" 2 14 "login (typed out)"
      phase_at "$key" 19 25 "raster bar"
      phase_at "$key" 25.3 26.8 "title fade-in"
      phase_at "$key" 33 37 "introduction hold"
      phase_at "$key" 37.4 40.2 "menu entrance (fades)"
      phase_at "$key" 41.5 45 "menu idle"
      stop_terminal
    done
  done
done

# The median of each figure per build and setup.
for b in "${!builds[@]}"; do
  echo
  echo "== ${builds[$b]} (median of $runs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
  awk -F'|' -v b="$b" '$1 == b {
      key = $2 "|" $3 "|" $4
      if (!(key in count)) order[++n] = key
      values[key, ++count[key]] = $5
    }
    END {
      last = ""
      for (i = 1; i <= n; i++) {
        key = order[i]; split(key, part, "|")
        m = count[key]
        for (x = 1; x <= m; x++) v[x] = values[key, x]
        for (x = 2; x <= m; x++) { t = v[x]; y = x - 1; while (y > 0 && v[y] > t) { v[y + 1] = v[y]; y-- } v[y + 1] = t }
        median = m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
        heading = part[1] ", " part[2]
        if (heading != last) { printf "%s\n", heading; last = heading }
        printf "    %-34s %12.3f\n", part[3], median
      }
    }' "$data"
done
