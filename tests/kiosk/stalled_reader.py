#!/usr/bin/env python3
"""A caller who stops reading: runs COMMAND on a pseudo-terminal of 80x25 and never reads it.
Prints how long the command ran and its exit code; gives up (exit 3) after LIMIT seconds."""
import fcntl
import os
import pty
import struct
import sys
import termios
import time

limit = float(sys.argv[1])
command = sys.argv[2:]
pid, master = pty.fork()
if pid == 0:
    os.execv(command[0], command)
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
start = time.monotonic()
while time.monotonic() - start < limit:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        print(f"{time.monotonic() - start:.1f} {os.waitstatus_to_exitcode(status)}")
        sys.exit(0)
    time.sleep(0.05)
os.kill(pid, 9)
print(f"still running after {limit}s")
sys.exit(3)
