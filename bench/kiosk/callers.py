#!/usr/bin/env python3
"""Many callers of the board at once, each a real client (telnet or ssh) on a pseudo-terminal
of its own (80x25, TERM=xterm-256color), all read by this one process.

For each caller: the time from the login page's first appearance to NO CARRIER. Then, for all
callers together, the CPU that the server's processes (the daemon's and the show's: every
descendant of SERVER_PID) take while the raster bar runs and while the callers sit idle at the
menu, and their memory (RSS and PSS) per caller.

usage: callers.py SERVER_PID COUNT SECONDS_PER_PHASE -- CLIENT COMMAND..."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

server = int(sys.argv[1])
count = int(sys.argv[2])
phase_seconds = float(sys.argv[3])
command = sys.argv[sys.argv.index("--") + 1:]
ticks = os.sysconf("SC_CLK_TCK")

LOGIN = re.compile(rb"Enter(?: |\x1b\[\d*C)your(?: |\x1b\[\d*C)handle")
CARRIER = re.compile(rb"NO(?: |\x1b\[\d*C)CARRIER")
MENU = re.compile(rb"Type(?: |\x1b\[\d*C)the(?: |\x1b\[\d*C)number")
INTRO = re.compile(rb"got(?: |\x1b\[\d*C)all(?: |\x1b\[\d*C)night")


class Caller:
    def __init__(self):
        env = dict(os.environ, TERM="xterm-256color")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(command[0], command, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.tail = b""
        self.seen = {}
        self.bytes = 0

    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            return False
        self.bytes += len(data)
        now = time.monotonic()
        text = self.tail + data
        for name, pattern in (("login", LOGIN), ("carrier", CARRIER), ("intro", INTRO), ("menu", MENU)):
            if name not in self.seen and pattern.search(text):
                self.seen[name] = now
        self.tail = text[-64:]
        return True

    def type(self, keys):
        os.write(self.fd, keys)


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / ticks


def memory_kb(pids):
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


callers = []
by_fd = {}
for _ in range(count):
    caller = Caller()
    callers.append(caller)
    by_fd[caller.fd] = caller


def pump(until, stop=None):
    while time.monotonic() < until and by_fd:
        ready, _, _ = select.select(list(by_fd), [], [], 0.05)
        for fd in ready:
            if not by_fd[fd].read():
                del by_fd[fd]
        if stop and stop():
            return


def measure(name):
    pids = [p for p in descendants(server) if p not in {c.pid for c in callers}]
    start = cpu_seconds(pids)
    began = time.monotonic()
    pump(began + phase_seconds)
    took = time.monotonic() - began
    used = cpu_seconds(pids) - start
    rss, pss = memory_kb(pids)
    print(f"{name}: {len(pids)} server processes, CPU {100 * used / took / count:.3f} % of a core per caller "
          f"({100 * used / took:.1f} % for all), RSS {rss / count / 1024:.1f} MB, PSS {pss / count / 1024:.1f} MB per caller")
    return used / took / count, pss / count


pump(time.monotonic() + 40, lambda: all("carrier" in c.seen for c in callers))
lags = [c.seen["carrier"] - c.seen["login"] for c in callers if "carrier" in c.seen and "login" in c.seen]
print(f"callers: {count}; saw the login and NO CARRIER: {len(lags)}")
if lags:
    print(f"NO CARRIER after the login page: min {min(lags):.3f} s, max {max(lags):.3f} s, "
          f"mean {sum(lags) / len(lags):.3f} s; outside 14.6-14.8 s: {sum(1 for t in lags if abs(t - 14.7) > 0.1)}")
pump(time.monotonic() + 3)  # the title fades out, the bar begins
bar_cpu, bar_pss = measure("raster bar")
for c in callers:
    c.type(b"x")
pump(time.monotonic() + 30, lambda: all("intro" in c.seen for c in callers))
for attempt in range(20):
    for c in callers:
        if "menu" not in c.seen:
            c.type(b"q")
    pump(time.monotonic() + 1, lambda: all("menu" in c.seen for c in callers))
print(f"at the menu: {sum(1 for c in callers if 'menu' in c.seen)}")
pump(time.monotonic() + 2)
menu_cpu, menu_pss = measure("idle at the menu")
print(f"500 callers by these figures: {500 * bar_cpu:.1f} cores in the bar, {500 * menu_cpu:.2f} at the menu, "
      f"{500 * max(bar_pss, menu_pss) / 1024 / 1024:.2f} GB (PSS)")
for c in callers:
    try:
        os.kill(c.pid, signal.SIGKILL)
    except OSError:
        pass
