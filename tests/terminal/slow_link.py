"""A link between a real terminal and a program, as a slow or odd one would be: the program runs on
a pseudo-terminal of the real one's size whose output goes to the real terminal as it comes; what
the real terminal sends back (keys and answers) is held for a while first, as over a slow link.
Queries can be answered here instead, with answers of the test's choosing.

usage: python3 slow_link.py [--hold-ms MS] [--pixels WIDTH HEIGHT] [--silent]
                            [--answer QUERY_HEX REPLY_HEX]... COMMAND...
  --hold-ms MS       what the terminal sends in the first MS milliseconds reaches the program
                     only then, in one piece
  --pixels W H       the pseudo-terminal's size in pixels (ws_xpixel, ws_ypixel); the real
                     terminal's unless given
  --silent           nothing the terminal sends reaches the program: a terminal that never answers
  --answer Q R       the bytes Q (hex) in the program's output are answered with R (hex) by the
                     link itself; Q still reaches the terminal
  --resizes          the link takes a request to resize (CSI 8 ; ROWS ; COLUMNS t) as xterm does:
                     the pseudo-terminal gets that size
  --latin1           a terminal of ISO 8859-1: every byte of 80h-FFh the program writes is one
                     character, which the link passes on in UTF-8
  --record FILE      the program's output as it came, before any of the above
Exit code: the program's.
"""

import argparse
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hold-ms", type=int, default=0)
    parser.add_argument("--pixels", type=int, nargs=2)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--answer", nargs=2, action="append", default=[])
    parser.add_argument("--resizes", action="store_true")
    parser.add_argument("--latin1", action="store_true")
    parser.add_argument("--record")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    answers = [(bytes.fromhex(q), bytes.fromhex(r)) for q, r in options.answer]

    rows, columns, x_pixels, y_pixels = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))
    if options.pixels is None:
        options.pixels = (x_pixels, y_pixels)
    size = struct.pack("HHHH", rows, columns, options.pixels[0], options.pixels[1])
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvp(options.command[0], options.command)

    saved = termios.tcgetattr(0)
    raw = termios.tcgetattr(0)
    raw[0] = 0
    raw[1] = 0
    raw[3] = 0
    raw[6][termios.VMIN] = 1
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(0, termios.TCSANOW, raw)
    release_at = time.monotonic() + options.hold_ms / 1000
    held = b""
    seen = b""  # the program's output, for the queries answered here
    record = open(options.record, "wb") if options.record else None
    try:
        while True:
            timeout = max(release_at - time.monotonic(), 0) if held else None
            ready, _, _ = select.select([master, 0], [], [], timeout)
            if held and time.monotonic() >= release_at:
                os.write(master, held)
                held = b""
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                if record:
                    record.write(data)
                    record.flush()
                os.write(1, data.decode("latin-1").encode() if options.latin1 else data)
                seen += data
                for query, reply in answers:
                    while query in seen:
                        seen = seen[seen.index(query) + len(query):]
                        os.write(master, reply)
                if options.resizes:
                    for request in re.finditer(rb"\x1b\[8;(\d+);(\d+)t", seen):
                        rows, columns = int(request.group(1)), int(request.group(2))
                        size = struct.pack("HHHH", rows, columns, options.pixels[0], options.pixels[1])
                        fcntl.ioctl(master, termios.TIOCSWINSZ, size)
                        seen = seen[request.end():]
                seen = seen[-64:]
            if 0 in ready:
                data = os.read(0, 4096)
                if not data:
                    break
                if options.silent:
                    continue
                if time.monotonic() < release_at:
                    held += data
                else:
                    os.write(master, data)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
