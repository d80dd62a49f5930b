#!/usr/bin/env bash
# What the tmux server pays for the bytes we send, without the rest of the program: the show's
# own output is recorded once, phase by phase, and then played back into a fresh detached 80x25
# tmux pane at 70 frames a second while the server's CPU time is read from
# /proc/PID/schedstat. Forms of the same screen (another writer, or a hand-made variant of a
# recording) can so be compared side by side on a machine whose load varies.
#
# usage: tmux_replay.sh record NOCARRIER DIR
#          The show at speed 1 in a tmux pane, its output passed through a relay that keeps
#          each frame (one write of ours; pieces that come within 3 ms are one frame). Writes
#          DIR/bar.frames (the raster bar), DIR/title-fade.frames and DIR/menu-fades.frames.
#        tmux_replay.sh play [--rounds N] [--attached] FRAMES...
#          Each file in turn, N rounds (default 3): the first record is written at once (the
#          screen as the phase found it), the others in a loop at 70 a second for 8 s; the
#          server's CPU over the last 6 s is printed per file as the median of the rounds, in
#          microseconds per frame and percent of a core, with the bytes per frame.
#          --attached attaches a client on a pseudo-terminal (drained, 80x25, 24-bit colour):
#          the server then also draws every change to that client, as it does for a user.
# A .frames file is records of a 4-byte little-endian length and that many bytes.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
command -v tmux > /dev/null || { echo "needs tmux" >&2; exit 1; }
work="$(mktemp -d)"
socket="nocarrier-replay-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2> /dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
source "$root/bench/phase_clock.sh"

# Records what the program writes: "SECONDS_SINCE_START LENGTH" then the bytes, per frame.
cat > "$work/relay.py" << 'SCRIPT'
import fcntl, os, pty, select, sys, termios, time, tty
log = open(sys.argv[1], 'wb')
size = fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))
tty.setraw(0)  # keys and the terminal's answers pass at once
pid, master = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
fcntl.ioctl(master, termios.TIOCSWINSZ, size)
start = time.monotonic()
while True:
    ready, _, _ = select.select([0, master], [], [])
    if 0 in ready:
        os.write(master, os.read(0, 4096))
    if master in ready:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        at = time.monotonic() - start
        while select.select([master], [], [], 0.003)[0]:
            try:
                more = os.read(master, 65536)
            except OSError:
                more = b''
            if not more:
                break
            data += more
        os.write(1, data)
        log.write(b'%.4f %d\n' % (at, len(data)) + data)
log.close()
SCRIPT

# Cuts a recording into phases: everything before FROM is the first record.
cat > "$work/cut.py" << 'SCRIPT'
import struct, sys
frames = []
with open(sys.argv[1], 'rb') as log:
    while line := log.readline():
        at, length = line.split()
        frames.append((float(at), log.read(int(length))))
start = frames[0][0]
for cut in sys.argv[2:]:
    path, begin, end = cut.split(':')
    begin, end = float(begin), float(end)
    before = b''.join(d for t, d in frames if t - start < begin)
    phase = [d for t, d in frames if begin <= t - start < end]
    with open(path, 'wb') as out:
        for record in [before] + phase:
            out.write(struct.pack('<I', len(record)) + record)
    print(f'{path}: {len(phase)} frames, {sum(map(len, phase)) / max(1, len(phase)):.0f} bytes per frame')
SCRIPT

# Plays a .frames file to its standard output (the pane).
cat > "$work/player.py" << 'SCRIPT'
import os, struct, sys, time
records = []
with open(sys.argv[1], 'rb') as f:
    while head := f.read(4):
        records.append(f.read(struct.unpack('<I', head)[0]))
first, frames = records[0], records[1:]
def write(data):
    while data:
        data = data[os.write(1, data):]
write(first)
start = time.monotonic()
for k in range(int(float(sys.argv[2]) * 70)):
    delay = start + k / 70 - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    write(frames[k % len(frames)])
time.sleep(3600)
SCRIPT

# A client on a pseudo-terminal of 80x25 that throws away what it is sent.
cat > "$work/client.py" << 'SCRIPT'
import fcntl, os, pty, struct, sys, termios
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM='xterm-256color', COLORTERM='truecolor')
    os.execvp('tmux', ['tmux', '-L', sys.argv[1], '-f', '/dev/null', '-T', 'RGB', 'attach'])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
while True:
    try:
        if not os.read(fd, 65536):
            break
    except OSError:
        break
SCRIPT

record() {  # record NOCARRIER DIR
  local nocarrier dir
  nocarrier="$(realpath "$1")" dir="$2"
  mkdir -p "$dir"
  cat > "$work/run.sh" << SCRIPT
#!/bin/sh
cd "$root/documents"
export COLORTERM=truecolor
exec python3 "$work/relay.py" "$work/log" "$nocarrier" --speed 1
SCRIPT
  chmod +x "$work/run.sh"
  tm new-session -d -x 80 -y 25 "$work/run.sh"
  tm set -g window-size manual
  started=$(now)
  at 25; tm send-keys space
  at 37; tm send-keys space
  at 41
  tm kill-server
  # The times of terminal_phases.sh, the phases a little shorter at their ends.
  python3 "$work/cut.py" "$work/log" "$dir/bar.frames:19:24.5" "$dir/title-fade.frames:25.3:26.8" \
    "$dir/menu-fades.frames:37.4:40.2"
}

play_one() {  # play_one FRAMES ATTACHED: prints "US_PER_FRAME BYTES_PER_FRAME"
  local server client=""
  tm new-session -d -x 80 -y 25 "python3 $work/player.py $(realpath "$1") 9"
  tm set -g window-size manual
  server=$(tm display -p '#{pid}')
  if (($2)); then
    python3 "$work/client.py" "$socket" &
    client=$!
  fi
  sleep 2.5
  local t0 t1 c0 c1
  t0=$(now) c0=$(cpu_ns "$server")
  sleep 6
  t1=$(now) c1=$(cpu_ns "$server")
  tm kill-server
  [[ -n "$client" ]] && wait "$client" 2> /dev/null || true
  python3 -c '
import struct, sys
sizes = []
with open(sys.argv[1], "rb") as f:
    while head := f.read(4):
        n = struct.unpack("<I", head)[0]; f.seek(n, 1); sizes.append(n)
print(f"{float(sys.argv[2]) / 1e3 / ((float(sys.argv[4]) - float(sys.argv[3])) * 70):.1f}",
      f"{sum(sizes[1:]) / max(1, len(sizes) - 1):.0f}")' "$1" "$((c1 - c0))" "$t0" "$t1"
}

play() {
  local rounds=3 attached=0 files=() f r
  while (($#)); do
    case "$1" in
      --rounds) rounds="$2"; shift 2 ;;
      --attached) attached=1; shift ;;
      *) files+=("$1"); shift ;;
    esac
  done
  for r in $(seq "$rounds"); do
    for f in "${files[@]}"; do
      echo "round $r of $rounds: $f" >&2
      echo "$f $(play_one "$f" "$attached")" >> "$work/results"
    done
  done
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  for f in "${files[@]}"; do
    awk -v f="$f" '$1 == f { v[++n] = $2; bytes = $3 }
      END {
        for (i = 2; i <= n; i++) { t = v[i]; j = i - 1; while (j > 0 && v[j] > t) { v[j + 1] = v[j]; j-- } v[j + 1] = t }
        m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "%-40s %7.1f us per frame  %5.2f %% of a core  %5d bytes per frame  (%s..%s)\n", f, m, m * 70 / 1e4, bytes, v[1], v[n]
      }' "$work/results"
  done
}

case "${1:-}" in
  record) shift; record "$@" ;;
  play) shift; play "$@" ;;
  *) sed -n '/^# usage/,/^# A .frames/p' "$0" >&2; exit 2 ;;
esac
