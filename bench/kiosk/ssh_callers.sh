#!/usr/bin/env bash
# COUNT callers (50 by default) at once over ssh to a local sshd on a high port, configured with
# the board's drop-in for a user of the bench's own (made for the run, removed after): the same
# figures as telnet_callers.sh. Needs root (sshd, the user).
# usage: bench/kiosk/ssh_callers.sh [COUNT [SECONDS_PER_PHASE]]   (build/ by default, NOCARRIER_BUILD)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
count="${1:-50}"
seconds="${2:-10}"
program="$(realpath "${NOCARRIER_BUILD:-$root/build}/app/nocarrier")"
[[ $(id -u) -eq 0 ]] || { echo "ssh_callers: needs root (sshd and a user of its own)" >&2; exit 1; }
user="nocarrier-bench"
work="$(mktemp -d)"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cleanup() {
  [[ -f "$work/sshd.pid" ]] && kill "$(cat "$work/sshd.pid")" 2> /dev/null
  pkill -u "$user" 2> /dev/null || true
  userdel "$user" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
useradd --system --no-create-home --home-dir /nonexistent --shell /bin/sh "$user"
passwd -d "$user" > /dev/null
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
sed -e "s|Match User show|Match User $user|" -e "s|@NOCARRIER_PROGRAM@|$program|" \
  -e 's|@NOCARRIER_KIOSK_SHELL@|/bin/sh|' -e 's|@NOCARRIER_SSHD_DROP_IN@|drop-in|' \
  "$root/packaging/board/nocarrier-show.conf.in" > "$work/show.conf"
# All callers come at once: room for them among the unauthenticated connections.
printf 'Port %s\nListenAddress 127.0.0.1\nHostKey %s\nPidFile %s\nMaxStartups 200\nUsePAM yes\nInclude %s\n' \
  "$port" "$work/host_key" "$work/sshd.pid" "$work/show.conf" > "$work/sshd_config"
mkdir -p /run/sshd
/usr/sbin/sshd -f "$work/sshd_config"
sleep 0.5
echo "ssh: $count callers on 127.0.0.1:$port, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
python3 "$root/bench/kiosk/callers.py" "$(cat "$work/sshd.pid")" "$count" "$seconds" -- \
  ssh -tt -q -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -p "$port" "$user@127.0.0.1"
