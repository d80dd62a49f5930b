#!/usr/bin/env bash
# COUNT callers (50 by default) at once over loopback, each a real telnet client in its own
# pseudo-terminal, through the socket-activated telnetd (scripts/serve-telnet): when each sees
# NO CARRIER, and the CPU and memory of the server's processes (telnetd and the show) per
# caller in the raster bar and idle at the menu, with what 500 callers would need.
# usage: bench/kiosk/telnet_callers.sh [COUNT [SECONDS_PER_PHASE]]   (build/ by default, NOCARRIER_BUILD)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
count="${1:-50}"
seconds="${2:-10}"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# serve-telnet execs systemd-socket-activate: every call's telnetd and show are its descendants.
"$root/scripts/serve-telnet" "$port" 2> /dev/null &
server_pid=$!
trap 'kill $server_pid 2> /dev/null' EXIT
sleep 1
echo "telnet: $count callers on 127.0.0.1:$port, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
python3 "$root/bench/kiosk/callers.py" "$server_pid" "$count" "$seconds" -- telnet 127.0.0.1 "$port"
