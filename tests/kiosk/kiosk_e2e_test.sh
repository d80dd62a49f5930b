#!/usr/bin/env bash
# Callers of the board. Over telnet as installed (scripts/serve-telnet: socket activation and
# Debian's telnetd, a real telnet client in a tmux pane): the login, NO CARRIER, the menu, a
# document in the built-in viewer and back, the hang-up of the client and of an idle caller.
# And --kiosk on terminals of its own: a caller who stops reading, and an environment that
# would run an editor or show other files.
# usage: kiosk_e2e_test.sh CASE NOCARRIER SOURCE_DIR
set -uo pipefail
export LC_ALL=C.UTF-8
case_name="$1"
nocarrier="$(realpath -m "$2")"
source_dir="$(realpath -m "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x "$nocarrier" ]] || { echo "SKIP: $nocarrier is not built"; exit 77; }
command -v tmux > /dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work="$(mktemp -d)"
socket="nocarrier-kiosk-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2> /dev/null
  tm kill-server 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t call; }
wait_for() {  # text, seconds: true once the pane shows the text
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  return 1
}
expect_screen() {  # text, seconds, what
  wait_for "$1" "$2" || fail "$3: '$1' not shown; the pane:
$(screen)"
}
# The kiosk processes of this case's server (below its telnetds): the cases run side by side, and
# the other cases' shows are the same program.
kiosk_pids() {
  local pid
  for pid in $(pgrep -f -- "^$nocarrier --kiosk"); do
    below "$pid" "$server_pid" && echo "$pid"
  done
  return 0
}
below() {  # below PID ANCESTOR: true when ANCESTOR is PID's parent, or its parent's, ...
  local at="$1"
  while [[ -n "$at" && "$at" -gt 1 ]]; do
    at="$(sed 's/.*) //' "/proc/$at/stat" 2> /dev/null | awk '{print $2}')"
    [[ "$at" == "$2" ]] && return 0
  done
  return 1
}
# True once process PID has ended (gone, or a zombie whose parent has gone too), within SECONDS.
ended_within() {
  local pid="$1" deadline
  deadline=$(($(date +%s%N) + $2 * 1000000000))
  while (($(date +%s%N) < deadline)); do
    [[ ! -e /proc/$pid ]] && return 0
    [[ "$(awk '{print $3}' "/proc/$pid/stat" 2> /dev/null)" == Z ]] && return 0
    sleep 0.02
  done
  return 1
}

serve() {  # options for --kiosk...
  command -v telnet > /dev/null && [[ -x /usr/sbin/telnetd ]] || { echo "SKIP: no telnet or telnetd"; exit 77; }
  command -v systemd-socket-activate > /dev/null || { echo "SKIP: no systemd-socket-activate"; exit 77; }
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  NOCARRIER_BUILD="$(dirname "$(dirname "$nocarrier")")" "$source_dir/scripts/serve-telnet" "$port" "$@" \
    > "$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    grep -q "answers on" "$work/server.log" && break
    sleep 0.1
  done
  sleep 0.3
  tm new-session -d -s call -x 80 -y 25 "TERM=xterm-256color telnet 127.0.0.1 $port; sleep 60"
}

# From the title to the menu: the bar ended by a key, the introduction by q,
# which the menu's entry then holds; Backspace takes them out again.
to_menu() {
  expect_screen "p r e s e n t s" 40 "title"
  sleep 1.5
  tm send-keys -t call x
  expect_screen "we haven't got all night" 15 "introduction"
  # The introduction takes keys only once it has come in: a key until the menu shows.
  for _ in $(seq 10); do
    tm send-keys -t call q
    wait_for "Type the number and press Enter." 2 && break
  done
  expect_screen "Type the number and press Enter." 1 "menu"
  sleep 0.5
  for _ in $(seq 10); do tm send-keys -t call BSpace; done
}

case "$case_name" in
  telnet_call)
    serve
    expect_screen "Nestor Vago" 20 "login scene"
    expect_screen "NO CARRIER" 20 "login scene"
    to_menu
    tm send-keys -t call 1 Enter
    expect_screen "lines 1-23 of 101" 15 "1 Enter: the first document in the viewer"
    screen | grep -qF "sux1.dat" || fail "the viewer does not name the document"
    tm send-keys -t call NPage
    expect_screen "lines 24-46 of 101" 5 "PageDown"
    tm send-keys -t call q
    expect_screen "Type the number and press Enter." 10 "q: back to the menu"
    pids="$(kiosk_pids)"
    [[ $(wc -w <<< "$pids") -eq 1 ]] || fail "not one kiosk process: '$pids'"
    pkill -KILL -f "^telnet 127.0.0.1 $port" # the caller hangs up
    ended_within "$pids" 1 || fail "the kiosk process was still running a second after the hang-up"
    ;;
  idle_hang_up)
    serve --speed 4 --idle-limit 8s
    to_menu
    pids="$(kiosk_pids)"
    expect_screen "Connection closed by foreign host." 20 "an idle caller is hung up"
    tail_lines="$(screen | grep -v '^\s*$' | tail -3)"
    grep -qx "NO CARRIER" <<< "$tail_lines" || fail "the hang-up's words are not below the menu: $tail_lines"
    grep -qF "Type the number" <<< "$(screen)" || fail "the last screen is not kept: $(screen)"
    ended_within "$pids" 2 || fail "the kiosk process did not end"
    ;;
  stalled_reader)
    result="$(python3 "$here/stalled_reader.py" 30 "$nocarrier" --kiosk --speed 4 --stall-limit 2s)"
    read -r seconds code <<< "$result"
    [[ "$code" == 255 ]] || fail "a caller who stops reading: '$result', expected an end with 255"
    ;;
  caller_environment)
    # What a caller's client might set: none of it may run a program or choose another file.
    cat > "$work/mark" << SCRIPT
#!/bin/sh
: > "$work/ran"
SCRIPT
    chmod +x "$work/mark"
    mkdir -p "$work/elsewhere" "$work/here"
    printf 'NOT THE BOARD\r\n' > "$work/elsewhere/sux1.dat"
    printf 'A COPY IN THE WORKING FOLDER\r\n' > "$work/here/sux1.dat"
    tm new-session -d -s call -x 80 -y 25 -c "$work/here" \
      "env COMSPEC=$work/mark EDITOR=$work/mark VISUAL=$work/mark NOCARRIER_DOCUMENTS=$work/elsewhere \
       TERMINFO=$work/elsewhere TERM=xterm-256color $nocarrier --kiosk --speed 4; echo \"exit \$?\"; sleep 60"
    to_menu
    tm send-keys -t call C-z  # no job control for a caller: a plain key, typed into the entry
    sleep 0.5
    pids="$(kiosk_pids)"
    [[ "$(awk '{print $3}' "/proc/$pids/stat" 2> /dev/null)" == T ]] && fail "Ctrl-Z stopped the kiosk"
    tm send-keys -t call BSpace
    tm send-keys -t call 1 Enter
    expect_screen "lines 1-23 of 101" 15 "the installed document in the viewer"
    screen | grep -qE "NOT THE BOARD|A COPY IN THE WORKING" && fail "the viewer showed another file"
    tm send-keys -t call Escape
    expect_screen "Type the number and press Enter." 10 "Esc: back to the menu"
    [[ -e "$work/ran" ]] && fail "a program of the environment was run"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

((failures == 0)) && echo "kiosk $case_name: passed"
exit $((failures > 0))
