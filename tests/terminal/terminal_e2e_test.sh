#!/usr/bin/env bash
# The real nocarrier in a real terminal (tmux): what the pane shows, the keys that lead through
# the show, the child program, and the terminal's state after every way of ending.
# Usage: terminal_e2e_test.sh NOCARRIER DOCUMENTS_DIR [CASE]
set -uo pipefail
export LC_ALL=C.UTF-8

nocarrier="$(realpath -m "$1")"
documents="$(realpath -m "$2")"
here="$(dirname "$(realpath "$0")")"
speed=4
command -v tmux > /dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
[[ -x "$nocarrier" ]] || { echo "SKIP: $nocarrier is not built"; exit 77; }

work="$(mktemp -d)"
socket="nocarrier-e2e-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# A recording command interpreter: where it ran and its arguments, one per line.
cat > "$work/comspec" << 'SCRIPT'
#!/bin/sh
{ pwd; for a in "$@"; do echo "$a"; done; } > "$RECORD"
SCRIPT
chmod +x "$work/comspec"

# A full-screen program killed before it could undo what it switched on: the alternate screen,
# insert mode, mouse reporting, application cursor and keypad modes, bracketed paste, no autowrap,
# a scroll region and origin mode, focus reporting, the line graphics in G1 shifted in, the
# kitty keyboard flags.
cat > "$work/dying_editor" << 'SCRIPT'
#!/bin/sh
: > "$WORK/editor.ran"
printf '\033[?1049h\033[4h\033[?1000h\033[?1002h\033[?1006h\033[?1h\033=\033[?2004h\033[?7l'
printf '\033[3;20r\033[?6h\033[?1004h\033)0\016\033[>1u'
kill -KILL $$
SCRIPT
# One that sets a scroll region and origin mode and ends normally, without undoing either.
cat > "$work/region_editor" << 'SCRIPT'
#!/bin/sh
: > "$WORK/editor.ran"
printf '\033[5;10r\033[?6h'
SCRIPT
chmod +x "$work/dying_editor" "$work/region_editor"

# Editors for the real interpreter: one that runs until it is ended, one that stops itself
# (SIGTSTP to its own pid, not its group) and ends when continued, and one that ignores the
# hang-up and SIGTERM.
cat > "$work/sleeping_editor" << 'SCRIPT'
#!/bin/sh
echo $$ > "$WORK/editor.pid"
exec sleep 600
SCRIPT
cat > "$work/stopping_editor" << 'SCRIPT'
#!/bin/sh
echo $$ > "$WORK/editor.pid"
kill -TSTP $$
: > "$WORK/editor.resumed"
SCRIPT
cat > "$work/stubborn_editor" << 'SCRIPT'
#!/bin/sh
trap '' HUP TERM
echo $$ > "$WORK/editor.pid"
exec sleep 600
SCRIPT
chmod +x "$work/sleeping_editor" "$work/stopping_editor" "$work/stubborn_editor"

# Runs in the pane: the terminal's settings before and after, nocarrier's exit code and pid. A
# case may change the environment in $work/env (sourced first), and set WRAPPER there to a
# command that runs nocarrier (the slow link). The show starts once the pane's output is being
# recorded (go).
cat > "$work/run.sh" << SCRIPT
#!/bin/sh
cd "$documents"
while [ ! -e "$work/go" ]; do sleep 0.02; done
stty -g > "$work/stty.before"
export COMSPEC="$work/comspec" RECORD="$work/comspec.record" WORK="$work"
[ -f "$work/env" ] && . "$work/env"
sh -c 'echo \$\$ > "$work/pid"; exec \$WRAPPER "$nocarrier" \$(cat "$work/arguments")'
echo \$? > "$work/exit"
stty -g > "$work/stty.after"
exec sleep 600
SCRIPT
chmod +x "$work/run.sh"

columns=80 rows=25 origin_column=0 origin_row=0

# The server of the case before is gone before the next starts: a session made while it is
# still shutting down would go with it.
stop_server() {
  tm kill-server 2> /dev/null
  for _ in $(seq 100); do tm list-sessions > /dev/null 2>&1 || return 0; sleep 0.05; done
}

start() {  # start COLUMNS ROWS [OPTIONS [ENVIRONMENT]]: ENVIRONMENT is shell code run before
  # nocarrier; every byte the show writes goes to output
  stop_server
  # The suite's speed unless the case gives its own (an option is given once).
  local arguments="${3:-}"
  [[ " $arguments " == *" --speed "* ]] || arguments="--speed $speed $arguments"
  echo "$arguments" > "$work/arguments"
  printf '%s\n' "${4:-}" > "$work/env"
  rm -f "$work/exit" "$work/stty.before" "$work/stty.after" "$work/pid" "$work/comspec.record" "$work/editor.pid" "$work/editor.ran" "$work/editor.resumed" "$work/go" \
    "$work/bells"
  columns=$1 rows=$2
  origin_column=$(((columns - 80) / 2)) origin_row=$(((rows - 25) / 2))
  tm new-session -d -x "$columns" -y "$rows" "$work/run.sh"
  tm set -g window-size manual
  tm set -g monitor-bell on
  tm set-hook -g alert-bell "run-shell 'echo bell >> $work/bells'"
  : > "$work/output"
  tm pipe-pane -o "cat >> '$work/output'"
  touch "$work/go"
}

output_size() { stat -c %s "$work/output"; }
output_between() { tail -c +$(($1 + 1)) "$work/output" | head -c $(($2 - $1)); }  # FROM TO

# What the show writes during its raster bar: a second and a half of it, after the title's fade.
# (The login's end is awaited as the title page: "NO CARRIER" shows too briefly to be caught.)
bar_output() {
  wait_for "a SUX production" || return 1
  sleep 2
  local from
  from=$(output_size)
  sleep 1.5
  output_between "$from" "$(output_size)" > "$work/bar"
  [[ -s "$work/bar" ]] || fail "nothing written during the bar"
}

screen() { tm capture-pane -p; }

# wait_for TEXT: until the pane shows TEXT (30 s at most); that screen stays in $shown, for
# checks of what showed with it (the pane may have moved on by the next capture).
shown=""
wait_for() {
  for _ in $(seq 1500); do
    shown="$(screen)"
    grep -qF -- "$1" <<< "$shown" && return 0
    sleep 0.02
  done
  fail "never showed '$1'"
  screen
  return 1
}

wait_exit() {
  for _ in $(seq 200); do
    [[ -s "$work/exit" && -s "$work/stty.after" ]] && return 0
    sleep 0.1
  done
  fail "the program did not end"
  return 1
}

# text_at COLUMN ROW LENGTH [SCREEN]: what the pane shows there (or showed in SCREEN); 1-based
# on the emulated 80x25 screen.
text_at() {
  local line
  line="$(sed -n "$(($2 + origin_row))p" <<< "${4:-$(screen)}")"
  echo "${line:$(($1 - 1 + origin_column)):$3}"
}

expect_at() {  # expect_at COLUMN ROW TEXT: in the screen on which the last wait_for or wait_at ended
  local found
  found="$(text_at "$1" "$2" "${#3}" "$shown")"
  [[ "$found" == "$3" ]] || fail "at $1,$2 expected '$3', found '$found'"
}

wait_at() {  # wait_at COLUMN ROW TEXT: until the pane shows TEXT there (30 s at most)
  for _ in $(seq 1500); do
    shown="$(screen)"
    [[ "$(text_at "$1" "$2" "${#3}" "$shown")" == "$3" ]] && return 0
    sleep 0.02
  done
  fail "never showed '$3' at $1,$2"
  return 1
}

# alive PID: the process exists and is not a zombie.
alive() { [[ -r "/proc/$1/stat" && "$(sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | cut -c1)" != Z ]]; }

any_alive() { local pid; for pid; do alive "$pid" && return 0; done; return 1; }

gone_within() {  # gone_within SECONDS PID...: true when every PID has ended within SECONDS
  local started
  started="$(date +%s%N)"
  while any_alive "${@:2}"; do
    (($(date +%s%N) - started < $1 * 1000000000)) || return 1
    sleep 0.02
  done
}

# The modes a full-screen program may set, as the pane has them (the scroll region's first and
# last rows and origin mode last); normal modes in 25 rows are "$normal_modes".
pane_modes() {
  tm display -p '#{alternate_on}#{insert_flag}#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{keypad_cursor_flag}#{keypad_flag} #{wrap_flag} #{scroll_region_upper}-#{scroll_region_lower} #{origin_flag}'
}
normal_modes="0000000 1 0-24 0"

expect_terminal_restored() {
  cmp -s "$work/stty.before" "$work/stty.after" || fail "stty settings changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
  [[ "$(tm display -p '#{cursor_flag}')" == 1 ]] || fail "cursor left hidden"
  tm capture-pane -p -e | tail -n 1 | grep -q $'\e\\[' && fail "colours left set on the last line"
  # When the show made the cursor the VGA's underline, the terminal's own shape is back at the
  # end (a show refused before it starts sets none).
  local shapes
  shapes="$(grep -ao $'\e\\[[0-9] q' "$work/output" 2> /dev/null | tr -d '\033' | tr '\n' ' ')"
  [[ -z "$shapes" || "$shapes" == *"[0 q " ]] || fail "the cursor's shape was not given back at the end: '$shapes'"
}

expect_exit() {
  wait_exit && [[ "$(cat "$work/exit")" == "$1" ]] || fail "exit code $(cat "$work/exit" 2> /dev/null), expected $1"
}

# To the menu: a key during the login ends the bar after one frame; the next key ends the
# introduction and becomes the first key of the entry.
to_menu() {
  wait_for "SORRY, YOUR ACCESS" || return 1
  tm send-keys x
  wait_for "Sysops Under eXile" || return 1
  tm send-keys "$1"
  wait_for "make your choice"
}

# whole_show COLUMNS ROWS SPEED. "NO CARRIER" shows for 300 ms before the title page: only at
# speed 1 is that long enough to be caught on a loaded machine.
whole_show() {
  start "$1" "$2" "--speed $3"
  wait_for "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!" || return
  expect_at 43 4 "Nestor Vago"
  expect_at 20 7 "LaMeR"
  expect_at 7 15 "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!"
  if [[ "$3" == 1 ]]; then
    wait_for "NO CARRIER" || return
    expect_at 7 17 "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !"
    expect_at 1 19 "NO CARRIER"
  fi
  tm send-keys x
  wait_for "a SUX production" || return
  wait_for "Sysops Under eXile" || return
  tm send-keys 1
  wait_at 75 18 "1" || return
  tm send-keys Enter
  for _ in $(seq 100); do [[ -s "$work/comspec.record" ]] && break; sleep 0.1; done
  local expected_record="$documents"$'\n/C\nedit\nsux1.dat'
  [[ "$(cat "$work/comspec.record" 2> /dev/null)" == "$expected_record" ]] ||
    fail "the interpreter got: $(cat "$work/comspec.record" 2> /dev/null)"
  sleep 0.5
  wait_for "make your choice" || return
  tm send-keys 6 Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  screen | grep -qF "Hex Maniak" || fail "the credits page did not stay"
  expect_terminal_restored
  # The child had the terminal with its own cursor shape, and the show took the underline back.
  [[ "$(grep -ao $'\e\\[[0-9] q' "$work/output" | tr -d '\033' | tr '\n' ' ')" == "[3 q [0 q [3 q [0 q " ]] ||
    fail "cursor shapes around the child: $(grep -ao $'\e\\[[0-9] q' "$work/output" | tr -d '\033' | tr '\n' ' ')"
}

ctrl_c_at_the_menu() {
  start 80 25
  to_menu 2 || return
  tm send-keys C-c
  expect_exit 255
  screen | grep -qF "^C" || fail "no ^C shown"
  expect_terminal_restored
}

# Ctrl-C is the PC's Ctrl-Break: it ends the bar as a key would; the break then stays pending,
# so a second one in the introduction ends the show at once.
ctrl_c_in_the_bar_then_the_hold() {
  start 80 25
  wait_for "a SUX production" || return
  sleep 1
  tm send-keys C-c
  wait_for "Sysops Under eXile" || return
  sleep 0.5
  tm send-keys C-c
  expect_exit 255
  expect_terminal_restored
}

# A first Ctrl-C in the introduction ends it as a key would, and the menu's first key read ends
# the program with ^C.
ctrl_c_in_the_hold() {
  start 80 25
  wait_for "SORRY, YOUR ACCESS" || return
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  sleep 0.5
  tm send-keys C-c
  expect_exit 255
  screen | grep -qF "Type the number and press Enter" || fail "the menu did not come before the end"
  screen | grep -qF "^C" || fail "no ^C shown"
  expect_terminal_restored
}

# Ctrl-S is the PC's Pause: in the bar the screen stands as it is, nothing written, until the
# next key, which the program does not get: the bar runs on, and a key after that ends it.
pause_with_ctrl_s() {
  start 80 25
  wait_for "a SUX production" || return
  sleep 1
  tm send-keys C-s
  sleep 0.5
  local held held_size moving
  held="$(tm capture-pane -p -e)"
  held_size=$(output_size)
  sleep 1.5
  [[ "$(tm capture-pane -p -e)" == "$held" ]] || fail "the screen changed while paused"
  [[ $(output_size) -eq $held_size ]] || fail "$(($(output_size) - held_size)) bytes written while paused"
  tm send-keys x
  sleep 0.5
  moving="$(tm capture-pane -p -e)"
  sleep 0.3
  [[ "$(tm capture-pane -p -e)" != "$moving" ]] || fail "the bar did not run on after the key"
  screen | grep -qF "Sysops Under eXile" && fail "the key that ended the pause reached the program"
  tm send-keys y
  wait_for "Sysops Under eXile" || return
  sleep 0.5
  tm send-keys C-c
  expect_exit 255
  expect_terminal_restored
}

bells() { [[ -f "$work/bells" ]] && wc -l < "$work/bells" || echo 0; }

# The console's BEL (Ctrl-G echoed at the entry) and the full keyboard buffer's beep (keys typed
# on in the introduction) reach the terminal as its bell; with --mute neither does.
beeps() {  # beeps EXTRA_ARGUMENTS EXPECTED
  start 80 25 "$1"
  wait_for "SORRY, YOUR ACCESS" || return
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  tm send-keys -l "1234567890123456789"
  wait_for "make your choice" || return
  sleep 1
  local after_buffer
  after_buffer=$(bells)
  tm send-keys C-g
  sleep 1
  local after_bel
  after_bel=$(bells)
  tm send-keys Escape Enter 0 Enter
  expect_exit 0
  if [[ "$2" == rings ]]; then
    ((after_buffer >= 1)) || fail "no bell for the full keyboard buffer"
    ((after_bel == after_buffer + 1)) || fail "Ctrl-G at the entry: $((after_bel - after_buffer)) bells, expected 1"
  else
    ((after_bel == 0)) || fail "$after_bel bells with --mute"
  fi
}

leaving_with_0() {
  start 80 25
  to_menu 0 || return
  tm send-keys Enter
  expect_exit 0
  screen | grep -qF "make your choice" && fail "the menu stayed instead of a blank screen"
  expect_terminal_restored
}

# Sequences that once crashed the key decoding, typed at the menu: they type nothing (what
# comes of the 8-bit CSI is cleared with Esc), and the show goes on to its end.
hostile_keys_at_the_menu() {
  start 80 25
  to_menu 2 || return
  tm send-keys BSpace
  for bytes in "1b 5b 20 41" "1b 5b 20 48" "1b 5b 75" "1b 5b 3b 75" "1b 5b 3e 7e" "1b 5b 3d 7e" "9b 2c 51"; do
    tm send-keys -H $bytes
  done
  sleep 0.2
  tm send-keys Escape
  sleep 0.2
  tm send-keys 6 Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  expect_terminal_restored
}

# The terminal's answers to what the show asks (its colours, its name, the kitty graphics reply),
# as they come when they come late, typed at the menu, in a paste too: none is a key there.
answers_typed_at_the_menu() {
  start 80 25
  to_menu 2 || return
  tm send-keys BSpace
  wait_at 75 18 " " || return
  local answer
  for answer in $'\e]11;rgb:0000/0000/0000\a' $'\e]4;1;rgb:aaaa/0000/0000\e\\' $'\e_Gi=31;OK\e\\' \
    $'\eP>|XTerm(388)\e\\' $'\e[200~\e]10;rgb:ffff/ffff/ffff\a\e[201~'; do
    tm send-keys -H $(printf '%s' "$answer" | od -An -tx1)
  done
  sleep 0.5
  wait_at 74 18 "│    │" || return
  tm send-keys 6
  wait_at 74 18 "│6   │" || return
  tm send-keys Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  expect_terminal_restored
}

# Over a slow link every answer to the probe comes after its deadline (tmux's cursor reports in
# the first row among them, which are Shift-F3 as bytes): none of it is a key, so nothing ends
# the raster bar but the key pressed for it.
answers_after_the_deadline() {
  start 80 25 "" "WRAPPER='python3 $here/slow_link.py --hold-ms 700'; export WRAPPER"
  wait_for "a SUX production" || return
  sleep 3
  screen | grep -qF "Sysops Under eXile" && { fail "the late answers ended the bar as keys"; return; }
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  tm send-keys 6
  wait_for "make your choice" || return
  wait_at 74 18 "│6   │" || return
  tm send-keys Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  expect_terminal_restored
}

# A terminal that gives a cell size no screen has room for (its answer to CSI 16 t, or its size in
# pixels): sixels asked for, the show is drawn in cells instead, and ends as it should.
cell_size_beyond_any_screen() {  # slow_link options
  start 80 25 "--graphics sixel --stop-at 4s" "WRAPPER='python3 $here/slow_link.py $1'; export WRAPPER"
  expect_exit 0
  grep -qa $'\eP' "$work/output" && fail "a sixel was drawn"
  expect_terminal_restored
}

# A terminal that says its default background is 1d1f21 (the slow link answers for tmux, which
# does not): black while playing, its own again at every way back: a stop (Ctrl-Z, which cannot
# stop a job no shell could continue, so the show goes on), a break, a signal that ends the
# show at once.
background_given_back() {  # background_given_back ENDING
  local answer="--answer 1b5d31313b3f1b5c 1b5d31313b7267623a316431642f316631662f323132311b5c"
  start 80 25 "" "WRAPPER='python3 $here/slow_link.py $answer'; export WRAPPER"
  wait_for "Enter your handle" || return
  tm send-keys C-z
  sleep 0.5
  wait_for "SORRY, YOUR ACCESS" || return
  case "$1" in
    break) tm send-keys C-c ;;
    SIGQUIT) kill -QUIT "$(pgrep -P "$(cat "$work/pid")")" ;;  # the link's child
  esac
  wait_exit || return
  local sets
  sets="$(grep -ao $'\e]11;[^\e]*' "$work/output" | cut -c6- | tr '\n' ' ')"
  [[ "$sets" == "? rgb:0000/0000/0000 rgb:1d1d/1f1f/2121 rgb:0000/0000/0000 rgb:1d1d/1f1f/2121 " ]] ||
    fail "the default background's changes: $sets"
}

# The pane's tmux server stopped: nothing reads the terminal, and the frames of the title fill
# its buffer. SIGTERM ends the program within a second all the same; the settings are restored.
sigterm_while_the_terminal_does_not_read() {
  start 80 25
  wait_for "SORRY, YOUR ACCESS" || return
  local server pid
  server="$(tm display -p '#{pid}')" pid="$(cat "$work/pid")"
  tm send-keys x
  kill -STOP "$server"
  sleep 3  # enough for the frames to fill what the terminal buffers
  kill -TERM "$pid"
  gone_within 1 "$pid" || fail "still running a second after SIGTERM"
  kill -CONT "$server"
  expect_exit 255
  cmp -s "$work/stty.before" "$work/stty.after" || fail "stty settings changed"
}

# What each cell of the pane shows: its glyph with the colours that show (a blank's ground, a
# full block's ink, both for any other glyph), from a capture with escapes. The colour a blank
# was written with is no part of it, nor are black blanks at a line's end (tmux leaves out those
# it took as a repeat).
appearance() {
  tm capture-pane -p -e | python3 -c '
import re, sys
ink = ground = None
for line in sys.stdin.read().split("\n"):
    cells = []
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            glyph = m.group(2)
            cells.append(glyph + "/" + ("" if glyph == " " else str(ink)) + "/" + ("" if glyph == "\u2588" else str(ground)))
            continue
        p = [int(x) if x else 0 for x in m.group(1).split(";")]
        i = 0
        while i < len(p):
            if p[i] in (38, 48):
                colour = p[i:i + 3] if p[i + 1] == 5 else p[i:i + 5]
                if p[i] == 38: ink = colour[1:]
                else: ground = colour[1:]
                i += len(colour)
                continue
            if p[i] == 0: ink = ground = None
            elif p[i] == 39: ink = None
            elif p[i] == 49: ground = None
            elif 30 <= p[i] <= 37 or 90 <= p[i] <= 97: ink = p[i]
            elif 40 <= p[i] <= 47 or 100 <= p[i] <= 107: ground = p[i]
            i += 1
    while cells and cells[-1] in (" //None", " //[5, 16]", " //[2, 0, 0, 0]"):
        cells.pop()
    print(" ".join(cells))
'
}

# Where the bytes written so far break off an escape sequence or a UTF-8 character with the
# start of another (the first such place), or nothing where every one is whole.
first_cut_sequence() {
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
i, n = 0, len(data)
def cut(at):
    print("at byte", at, repr(data[max(0, at - 40):at + 20]))
    sys.exit()
while i < n:
    b = data[i]
    if b == 0x1B and i + 1 < n:
        kind, start = data[i + 1], i
        i += 2
        if kind == ord("["):
            while i < n and 0x20 <= data[i] <= 0x3F: i += 1
            if i < n and not 0x40 <= data[i] <= 0x7E: cut(start)
            i += 1
        elif kind in b"]_P":
            while i < n and data[i] != 0x07 and not (data[i] == 0x1B and i + 1 < n and data[i + 1] == ord("\\")):
                if data[i] == 0x1B: cut(start)
                i += 1
            i += 1 if i < n and data[i] == 0x07 else 2
        elif kind in b"()":
            i += 1
    elif b >= 0xC0:
        length = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
        if any(not 0x80 <= c <= 0xBF for c in data[i + 1:i + length]): cut(i)
        i += length
    elif 0x80 <= b < 0xC0:
        cut(i)
    else:
        i += 1
' "$1"
}

# The pane's tmux server stopped for a while in the bar: the frames fill the terminal's buffer,
# and the one the terminal stopped taking is cut. When it reads again the rest of that frame
# comes first (no sequence is broken off), and what the introduction shows is what a redraw of
# it shows (SIGCONT redraws).
terminal_stalled_in_the_bar() {
  start 80 25
  wait_for "a SUX production" || return
  local server pid drawn redrawn
  server="$(tm display -p '#{pid}')" pid="$(cat "$work/pid")"
  sleep 0.5
  kill -STOP "$server"
  sleep 2  # enough for the frames to fill what the terminal buffers
  kill -CONT "$server"
  sleep 1
  tm send-keys space
  wait_for "Sysops Under eXile" || return
  # The introduction's fade over: the pane stays as it is.
  drawn="$(appearance)"
  for _ in $(seq 40); do
    sleep 0.5
    [[ "$(appearance)" == "$drawn" ]] && break
    drawn="$(appearance)"
  done
  kill -CONT "$pid"
  sleep 1
  redrawn="$(appearance)"
  [[ "$drawn" == "$redrawn" ]] ||
    fail "the screen after the stall is not its redraw: $(diff <(echo "$drawn") <(echo "$redrawn") | head -c 300)"
  local cut_at
  cut_at="$(first_cut_sequence "$work/output")"
  [[ -z "$cut_at" ]] || fail "a sequence broken off $cut_at"
  ctrl_c_twice
  expect_exit 255
}

# The editor left its modes on: the menu comes back in normal modes, and typing at the entry
# changes that cell alone (insert mode would push the rest of the row right).
modes_left_by_a_dying_editor() {
  start 80 25 "" "COMSPEC=$work/dying_editor"
  to_menu 1 || return
  tm send-keys Enter
  for _ in $(seq 100); do [[ -e "$work/editor.ran" ]] && break; sleep 0.1; done
  sleep 0.5
  wait_at 74 18 "│    │" || return
  [[ "$(pane_modes)" == "$normal_modes" ]] || fail "modes after the editor: $(pane_modes)"
  tm send-keys 6
  wait_at 75 18 "6" || return
  expect_at 74 17 "┌────┐"
  expect_at 74 18 "│6   │"
  expect_at 74 19 "└────┘"
  tm send-keys Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  [[ "$(pane_modes)" == "$normal_modes" ]] || fail "modes at the end: $(pane_modes)"
  expect_terminal_restored
}

# An editor that sets a scroll region and origin mode and ends without undoing them: the menu
# comes back as it was (not drawn into the region), and after the show the shell has the whole
# terminal.
modes_left_by_an_editor() {
  start 80 25 "" "COMSPEC=$work/region_editor"
  to_menu 1 || return
  local menu
  menu="$shown"
  tm send-keys Enter
  for _ in $(seq 100); do [[ -e "$work/editor.ran" ]] && break; sleep 0.1; done
  sleep 0.5
  wait_at 74 18 "│    │" || return
  [[ "$(pane_modes)" == "$normal_modes" ]] || fail "modes after the editor: $(pane_modes)"
  local differing
  differing="$(diff <(sed 18d <<< "$menu") <(sed 18d <<< "$shown") | grep -c '^>')"
  ((differing == 0)) || fail "$differing rows of the menu differ after the editor: $(diff <(echo "$menu") <(echo "$shown") | head -c 400)"
  tm send-keys 0 Enter
  expect_exit 0
  [[ "$(pane_modes)" == "$normal_modes" ]] || fail "modes at the end: $(pane_modes)"
  expect_terminal_restored
}

signal_during_a_fade() {
  start 80 25
  wait_for "SORRY, YOUR ACCESS" || return
  tm send-keys x
  wait_for "a SUX production" || return
  sleep 0.1
  kill -s "$1" "$(cat "$work/pid")"
  wait_exit || return
  expect_terminal_restored
}

# At 80x24 the terminal is asked to become 80x25 first; tmux does not, and the reason follows.
too_small_then_resized() {
  start 80 24
  wait_for "at least 80x25" || return
  local request_at message_at
  request_at="$(grep -abo $'\e\\[8;25;80t' "$work/output" | head -1 | cut -d: -f1)"
  message_at="$(grep -abo 'at least 80x25' "$work/output" | head -1 | cut -d: -f1)"
  [[ -n "$request_at" ]] || fail "no request to become 80x25"
  ((${request_at:-1000000} < ${message_at:-0})) || fail "the request did not come before the reason"
  sleep 1
  tm resize-window -x 80 -y 25
  origin_row=0
  wait_for "Enter your handle" || return
  wait_for "SORRY, YOUR ACCESS"
}

# A terminal that grows when asked (the slow link, as xterm does): the show starts at once,
# without a word about the size.
asked_to_grow() {
  start 80 24 "" "WRAPPER='python3 $here/slow_link.py --resizes'; export WRAPPER"
  wait_for "Enter your handle" || return
  grep -qa 'at least 80x25' "$work/output" && fail "said the terminal is too small"
  ctrl_c_twice
  expect_exit 255
}

# An interactive dash with job control in the pane (dash leaves the terminal's modes alone, so
# what it shows while the show is stopped is what nocarrier left), nocarrier started from it.
start_in_shell() {  # start_in_shell [ASSIGNMENTS]: ASSIGNMENTS go before nocarrier's command
  stop_server
  rm -f "$work/exit" "$work/stty.before" "$work/stty.stopped" "$work/pid" "$work/editor.pid" "$work/editor.resumed"
  columns=80 rows=25 origin_column=0 origin_row=0
  tm new-session -d -x 80 -y 25 "cd '$documents' && PS1='dash\$ ' exec dash -i"
  tm set -g window-size manual
  wait_for 'dash$' || return 1
  tm send-keys "stty -g > '$work/stty.before'; COMSPEC='$work/comspec' RECORD='$work/comspec.record' ${1:-} sh -c 'echo \$\$ > $work/pid; exec $nocarrier --speed $speed'" Enter
}

# The show's exit code as the shell has it after fg.
expect_shell_exit() {
  wait_for 'dash$' || return 1
  tm send-keys "echo \$? > '$work/exit'" Enter
  for _ in $(seq 100); do [[ -s "$work/exit" ]] && break; sleep 0.1; done
  [[ "$(cat "$work/exit" 2> /dev/null)" == "$1" ]] || fail "exit code $(cat "$work/exit" 2> /dev/null), expected $1"
}

pane_tty_settings() { stty -g < "$(tm display -p '#{pane_tty}')"; }

expect_stopped_and_resumed() {  # after a stop: the shell's prompt, the modes as found; then fg
  wait_for "Stopped" || return 1
  [[ "$(tm display -p '#{cursor_flag}')" == 1 ]] || fail "cursor left hidden while stopped"
  tm send-keys "stty -g > '$work/stty.stopped'" Enter
  for _ in $(seq 100); do [[ -s "$work/stty.stopped" ]] && break; sleep 0.1; done
  cmp -s "$work/stty.before" "$work/stty.stopped" ||
    fail "stty while stopped: $(cat "$work/stty.before") -> $(cat "$work/stty.stopped" 2> /dev/null)"
  tm send-keys "fg" Enter
  sleep 1
  [[ "$(pane_tty_settings)" != "$(cat "$work/stty.before")" ]] || fail "not in raw mode after fg"
  stty -a < "$(tm display -p '#{pane_tty}')" | grep -q -- "-icanon" || fail "canonical input after fg"
}

suspended_with_ctrl_z() {
  start_in_shell || return
  to_menu 3 || return
  tm send-keys C-z
  expect_stopped_and_resumed || return
  # Redrawn whole: the menu as it was, the typed 3 still in the entry, nothing of the shell.
  wait_for "make your choice" || return
  wait_at 75 18 "3" || return
  screen | grep -qF "dash\$" && fail "the shell's prompt stayed on the screen"
  tm send-keys BSpace 0 Enter
  expect_shell_exit 0
  [[ "$(pane_tty_settings)" == "$(cat "$work/stty.before")" ]] || fail "stty changed at the end"
}

# Stopped from outside during the typed login, for longer than the rest of the login takes:
# virtual time stood still, so the login goes on where it was instead of jumping to its end.
stopped_from_outside() {
  start_in_shell || return
  wait_for "Enter your handle" || return
  kill -s TSTP "$(cat "$work/pid")"
  wait_for "Stopped" || return
  sleep 5
  tm send-keys "fg" Enter
  sleep 0.5
  screen | grep -qF "NO CARRIER" && fail "the login raced to its end after the stop"
  wait_for "a SUX production" || return
  stty -a < "$(tm display -p '#{pane_tty}')" | grep -q -- "-icanon" || fail "canonical input after fg"
  tm send-keys C-c  # the bar follows the login: a break stays pending there
  sleep 0.3
  tm send-keys C-c
  expect_shell_exit 255
}

# SIGTERM while the real interpreter runs an editor: it is passed on to them, and all end within
# a second with the break's exit code. A COMSPEC that ignores SIGTERM and the hang-up is killed
# after short waits: the show is not held by it.
sigterm_while_the_editor_runs() {  # ENVIRONMENT SECONDS
  start 80 25 "" "$1"
  to_menu 1 || return
  tm send-keys Enter
  for _ in $(seq 100); do [[ -s "$work/editor.pid" ]] && break; sleep 0.1; done
  [[ -s "$work/editor.pid" ]] || { fail "the editor did not start"; return; }
  local pid editor
  pid="$(cat "$work/pid")" editor="$(cat "$work/editor.pid")"
  kill -TERM "$pid"
  gone_within "$2" "$pid" "$editor" || fail "still running $2 s after SIGTERM"
  kill -KILL "$editor" 2> /dev/null
  expect_exit 255
  expect_terminal_restored
}

# The terminal goes away while the real interpreter runs an editor that ignores the hang-up and
# SIGTERM (tmux killed: the pane's shell is hung up and hangs up its job): the show ends with the
# break's exit code, and the editor is not left running.
hang_up_while_the_editor_runs() {
  start_in_shell "COMSPEC= VISUAL='$work/stubborn_editor' WORK='$work'" || return
  to_menu 1 || return
  tm send-keys Enter
  for _ in $(seq 100); do [[ -s "$work/editor.pid" ]] && break; sleep 0.1; done
  [[ -s "$work/editor.pid" ]] || { fail "the editor did not start"; return; }
  local pid editor
  pid="$(cat "$work/pid")" editor="$(cat "$work/editor.pid")"
  tm kill-server
  gone_within 3 "$pid" || fail "the show still runs 3 s after the hang-up"
  gone_within 3 "$editor" || fail "the editor was left running after the hang-up"
  kill -KILL "$pid" "$editor" 2> /dev/null
}

# An editor that stops only itself: the show stops with it, as a job the shell can go on with;
# after fg the editor goes on, and the menu comes back when it ends.
an_editor_that_stops_itself() {
  start_in_shell "COMSPEC= VISUAL='$work/stopping_editor' WORK='$work'" || return
  to_menu 1 || return
  tm send-keys Enter
  wait_for "Stopped" || return
  [[ -e "$work/editor.resumed" ]] && fail "the editor went on before fg"
  tm send-keys "fg" Enter
  for _ in $(seq 100); do [[ -e "$work/editor.resumed" ]] && break; sleep 0.1; done
  [[ -e "$work/editor.resumed" ]] || fail "the editor did not go on after fg"
  wait_for "make your choice" || return
  tm send-keys 0 Enter
  expect_shell_exit 0
}

# state PID: the process's state letter (T when stopped).
state() { sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | cut -c1; }

# SIGTSTP from outside while an editor runs: the editor stops with the show (as by its own
# Ctrl-Z), and one fg continues both; the menu comes back when the editor ends.
stopped_from_outside_while_the_editor_runs() {
  start_in_shell "COMSPEC= VISUAL='$work/sleeping_editor' WORK='$work'" || return
  to_menu 1 || return
  tm send-keys Enter
  for _ in $(seq 100); do [[ -s "$work/editor.pid" ]] && break; sleep 0.1; done
  [[ -s "$work/editor.pid" ]] || { fail "the editor did not start"; return; }
  local pid editor
  pid="$(cat "$work/pid")" editor="$(cat "$work/editor.pid")"
  kill -s TSTP "$pid"
  wait_for "Stopped" || return
  [[ "$(state "$editor")" == T ]] || fail "the editor did not stop with the show"
  tm send-keys "fg" Enter
  sleep 1
  [[ "$(state "$pid")" != T && "$(state "$editor")" != T ]] ||
    fail "stopped after one fg: show $(state "$pid"), editor $(state "$editor")"
  kill "$editor"
  wait_for "make your choice" || return
  tm send-keys 0 Enter
  expect_shell_exit 0
}

# The first Ctrl-C is the PC's Ctrl-Break, which the program sees at its next console access;
# the raster bar makes none, so a second one while it sweeps ends the show at once.
ctrl_c_twice_in_the_bar() {
  start 80 25
  wait_for "a SUX production" || return
  sleep 3
  tm send-keys C-c
  sleep 0.3
  tm send-keys C-c
  expect_exit 255
  expect_terminal_restored
}

# --demo in the terminal: the show walks itself from the login to the credits, no key pressed.
demonstration() {
  start 80 25 --demo
  wait_for "a SUX production" || return
  wait_for "make your choice" || return
  wait_for "Thanks for calling" || return
  expect_exit 0
  screen | grep -qF "Hex Maniak" || fail "the credits page did not stay"
  expect_terminal_restored
}

# The introduction reads no console: the first break stays pending there, the second ends the show.
ctrl_c_twice() {
  tm send-keys C-c
  sleep 0.3
  tm send-keys C-c
}

# The band's dark levels are reds in every colour mode, and only the SGR forms of the mode are used.
colours_of_the_bar() {  # colours_of_the_bar ENVIRONMENT-LINE
  start 80 25 "" "$1"
  bar_output || return
  case "$case_name" in
    *256*)
      grep -qa $'48;5;52m' "$work/bar" || fail "the darkest red of the band (52) is not used"
      grep -qaE $'48;5;(23[2-9]|24[0-9]|25[0-5])m' "$work/bar" && fail "the band went through the grey ramp"
      grep -qa '48;2;' "$work/bar" && fail "24-bit colours written" ;;
    *16*)
      grep -qaE $'\e\\[([0-9]+;)?41m' "$work/bar" || fail "no red background (41) in the band"
      grep -qaE '[34]8;[25];' "$work/bar" && fail "256 or 24-bit colours written" ;;
    *NO_COLOR*)
      grep -qa $'\e\\[0;7m' "$work/bar" || fail "the band is not in reverse video"
      grep -qaE $'\e\\[([0-9]+;)*(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;[0-9;]*)?m' "$work/bar" && fail "colours written" ;;
  esac
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  ctrl_c_twice
  expect_exit 255
}

# A pane larger than the screen: the area around it is painted in the border colour, so the band
# sweeps across the whole width (written from column 1 and from column 101, where the screen
# itself writes nothing) on the rows the band is on.
surround_of_a_large_pane() {
  start 120 40 "" "TERM=tmux-256color; export TERM; unset COLORTERM"
  bar_output || return
  local reds='(52|88|124|160|196)'
  grep -qaE $'\e\\[([89]|[12][0-9]|3[0-2]);1H\e\\[[0-9;]*[34]8;5;'"$reds" "$work/bar" ||
    fail "the left of the band's rows is not painted red"
  # The right in the same colours as the left of its row: no colour change needed there.
  grep -qaE $'\e\\[([89]|[12][0-9]|3[0-2]);101H' "$work/bar" || fail "the right of the band's rows is not painted"
  tm capture-pane -e -p | head -n 1 | grep -qa $'\e\\[48;5;' || fail "the rows above the screen are the terminal's own ground"
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  ctrl_c_twice
  expect_exit 255
}

# Why a document did not open stays on the screen until Enter, then the menu comes back: from
# the host for an interpreter that cannot run, from the interpreter for an editor that fails.
child_failure_stays_until_enter() {  # ENVIRONMENT TEXT
  start 80 25 "" "$1"
  to_menu 1 || return
  tm send-keys Enter
  wait_for "$2" || return
  wait_for "Press Enter to go back." || return
  sleep 1
  screen | grep -qF "$2" || fail "the reason did not stay"
  tm send-keys x
  sleep 0.3
  screen | grep -qF "make your choice" && fail "a key other than Enter took the menu back"
  tm send-keys Enter
  wait_for "make your choice" || return
  sleep 1  # the menu's entrance: keys typed during it are not the entry's
  tm send-keys 6 Enter
  wait_for "Thanks for calling" || return
  tm send-keys x
  expect_exit 0
  expect_terminal_restored
}

dumb_terminal() {
  start 80 25 "" "TERM=dumb; export TERM"
  expect_exit 2
  wait_for "cannot move its cursor" || return
  wait_for "with --text" || return
  expect_terminal_restored
}

# A locale of C in a terminal that decodes UTF-8 (tmux does, whatever the locale inside): the
# probe finds that out, and the show is drawn in UTF-8, its boxes as they are.
c_locale_in_a_utf8_terminal() {
  start 80 25 "" "LC_ALL=C; LANG=C; export LC_ALL LANG"
  wait_for "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!" || return
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  expect_at 2 8 "┌────"
  grep -qa $'\e(0' "$work/output" && fail "the line graphics set was used"
  ctrl_c_twice
  expect_exit 255
  expect_terminal_restored
}

# A terminal of ISO 8859-1 (the slow link passes each byte on as its Latin-1 character): after
# the probe's one e acute, every byte below 80h through the login, the bar and the
# introduction; the login's lines readable as ASCII, the boxes in line graphics, the big
# letters in characters of their shape.
non_utf8_terminal() {
  start 80 25 "" "LC_ALL=C; LANG=C; WRAPPER='python3 $here/slow_link.py --latin1 --record $work/raw'
    export LC_ALL LANG WRAPPER"
  wait_for "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!" || return
  expect_at 7 15 "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!"
  tm send-keys x
  wait_for "Sysops Under eXile" || return
  expect_at 4 2 '_ """"" _  '  # the full blocks as cells of their colour
  [[ "$(LC_ALL=C grep -aoP '[\x80-\xFF]' "$work/raw" | tr -d '\n' | od -An -tx1 | tr -d ' \n')" == c3a9 ]] ||
    fail "a byte of 80h or above was written besides the probe's"
  grep -qa $'\e(0' "$work/raw" || fail "no line graphics used for the page's boxes"
  ctrl_c_twice
  expect_exit 255
  expect_terminal_restored
}

# Every case, or only the one named as the third argument (ctest runs each as its own entry).
only="${3:-}"
run_case() {  # run_case NAME FUNCTION [ARGUMENTS...]
  case_name="$1"
  shift
  [[ -z "$only" || "$only" == "$case_name" ]] || return 0
  ran=$((ran + 1))
  "$@"
}
ran=0

run_case "whole show at 80x25" whole_show 80 25 1
run_case "whole show at 100x30" whole_show 100 30 "$speed"
run_case "Ctrl-C at the menu" ctrl_c_at_the_menu
run_case "Ctrl-C in the bar, then in the hold" ctrl_c_in_the_bar_then_the_hold
run_case "Ctrl-C in the hold" ctrl_c_in_the_hold
run_case "Ctrl-S in the bar: the PC's Pause" pause_with_ctrl_s
run_case "beeps" beeps "" rings
run_case "beeps with --mute" beeps --mute silent
run_case "leaving with 0" leaving_with_0
run_case "hostile keys at the menu" hostile_keys_at_the_menu
run_case "answers typed at the menu" answers_typed_at_the_menu
run_case "answers after the probe deadline" answers_after_the_deadline
run_case "a cell of 5000x5000 pixels" cell_size_beyond_any_screen "--pixels 0 0 --answer 1b5b313674 1b5b363b353030303b3530303074"
run_case "a pane of 65535x65535 pixels" cell_size_beyond_any_screen "--pixels 65535 65535"
run_case "the default background given back after a break" background_given_back break
run_case "the default background given back after SIGQUIT" background_given_back SIGQUIT
run_case "SIGTERM during a fade" signal_during_a_fade TERM
run_case "SIGHUP during a fade" signal_during_a_fade HUP
run_case "SIGTERM while the terminal does not read" sigterm_while_the_terminal_does_not_read
run_case "the terminal stalled in the bar" terminal_stalled_in_the_bar
run_case "modes left by a dying editor" modes_left_by_a_dying_editor
run_case "modes left by an editor that ends" modes_left_by_an_editor
run_case "SIGTERM while the editor runs" sigterm_while_the_editor_runs "export COMSPEC= VISUAL=$work/sleeping_editor" 1
run_case "SIGTERM while a COMSPEC that ignores it runs" sigterm_while_the_editor_runs "export COMSPEC=$work/stubborn_editor" 3
run_case "a hang-up while the editor runs" hang_up_while_the_editor_runs
run_case "an editor that stops itself" an_editor_that_stops_itself
run_case "SIGTSTP while the editor runs, then fg" stopped_from_outside_while_the_editor_runs
run_case "80x24, then 80x25" too_small_then_resized
run_case "80x24, grown when asked" asked_to_grow
run_case "the demonstration" demonstration
run_case "Ctrl-Z at the menu, then fg" suspended_with_ctrl_z
run_case "SIGTSTP during the login, then fg" stopped_from_outside
run_case "Ctrl-C twice in the bar" ctrl_c_twice_in_the_bar
run_case "256 colours" colours_of_the_bar "TERM=xterm-256color; export TERM; unset COLORTERM"
run_case "16 colours" colours_of_the_bar "TERM=xterm; export TERM; unset COLORTERM"
run_case "NO_COLOR" colours_of_the_bar "NO_COLOR=1; export NO_COLOR"
run_case "120x40: the surround" surround_of_a_large_pane
nothing_runnable="export COMSPEC=/nonexistent/interpreter"
run_case "COMSPEC names nothing runnable" child_failure_stays_until_enter "$nothing_runnable" "cannot run /nonexistent/interpreter"
run_case "the editor fails" child_failure_stays_until_enter "export COMSPEC= VISUAL=false" "exit status 1"
run_case "TERM=dumb" dumb_terminal
run_case "C locale in a UTF-8 terminal" c_locale_in_a_utf8_terminal
run_case "a terminal of ISO 8859-1" non_utf8_terminal

[[ -n "$only" && $ran -eq 0 ]] && { echo "no case named \"$only\""; exit 1; }
((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
