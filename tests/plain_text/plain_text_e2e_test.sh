#!/usr/bin/env bash
# nocarrier --text in a terminal that cannot place its cursor (tmux with TERM=dumb): the login
# as lines, the title and the introduction once each, and the menu's prompt with what is typed
# after it; no escape sequence written; the terminal's settings as they were found.
# Usage: plain_text_e2e_test.sh NOCARRIER
set -uo pipefail
export LC_ALL=C.UTF-8
nocarrier="$(realpath -m "$1")"
command -v tmux > /dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
work="$(mktemp -d)"
socket="nocarrier-text-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2> /dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat > "$work/run.sh" << SCRIPT
#!/bin/sh
while [ ! -e "$work/go" ]; do sleep 0.02; done
export TERM=dumb
stty -g > "$work/stty.before"
"$nocarrier" --text --speed 4
echo \$? > "$work/exit"
stty -g > "$work/stty.after"
exec sleep 600
SCRIPT
chmod +x "$work/run.sh"
tm new-session -d -x 100 -y 50 "$work/run.sh"
: > "$work/output"
tm pipe-pane -o "cat >> '$work/output'"
touch "$work/go"

screen() { tm capture-pane -p -S -200; }
wait_for() {  # TEXT: until the pane shows TEXT (60 s at most)
  for _ in $(seq 600); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never shown: $1"
  screen | tail -20
  return 1
}

wait_for "NO CARRIER" || exit 1
for line in "Enter your handle Nestor Vago" "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!" \
  "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !"; do
  screen | grep -qxF -- "$line" || fail "the login's line '$line' is not a line of its own"
done
wait_for "SUX presents" || exit 1
tm send-keys x
wait_for "Welcome, caller." || exit 1
tm send-keys 6
wait_for "make your choice 6" || exit 1
screen | grep -v '^$' | tail -1 | grep -qxF "make your choice 6" || fail "the prompt is not the last line: $(screen | grep -v '^$' | tail -1)"
tm send-keys Enter
wait_for "Thanks for calling THE SUX BOARD." || exit 1
tm send-keys x
for _ in $(seq 100); do [[ -e "$work/exit" ]] && break; sleep 0.1; done
[[ "$(cat "$work/exit" 2> /dev/null)" == 0 ]] || fail "exit code $(cat "$work/exit" 2> /dev/null)"
screen | grep -qF "Nestor Vago, who never got in" || fail "no credits"
[[ $(screen | grep -cx " *Welcome, caller\.") -eq 1 ]] || fail "the introduction not once"
LC_ALL=C grep -qaP '\x1b' "$work/output" && fail "an escape sequence was written"
cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's settings changed"
((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
