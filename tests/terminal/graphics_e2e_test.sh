#!/usr/bin/env bash
# The real nocarrier in real graphics terminals on an Xvfb display: kitty (kitty graphics) and
# xterm as a VT340 (sixel). Screenshots during the raster bar must show one of the bar's frames
# scanline for scanline, the menu must be the headless menu frame, and at the end the last
# screen must be text cells with the terminal's settings as they were. The picture must give way
# to a document's program and to the too-small message, and come back after each. Auto must
# choose text cells inside tmux, in a terminal that does not answer and in xterm without sixels
# (the bar visible there), and --graphics cells must be obeyed. In st and alacritty the menu in
# text cells must show the headless menu frame's colours; xterm's inner border and st's must be
# the VGA's black while playing, and xterm's and alacritty's own background must be back after.
# usage: graphics_e2e_test.sh NOCARRIER SCREENSHOT_CHECK DOCUMENTS_DIR ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb, import or python3 is missing, or every terminal is.
set -uo pipefail
export LC_ALL=C.UTF-8
nocarrier="$(realpath -m "$1")" check="$(realpath -m "$2")" documents="$(realpath -m "$3")" artifacts="$4"
here="$(dirname "$(realpath "$0")")"

for tool in Xvfb import python3; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
terminals=()
for terminal in kitty xterm st alacritty; do
  if command -v "$terminal" > /dev/null; then terminals+=("$terminal"); else echo "no $terminal: its cases are skipped"; fi
done
((${#terminals[@]})) || { echo "SKIP: none of kitty, xterm, st and alacritty is installed"; exit 77; }
has() { [[ " ${terminals[*]} " == *" $1 "* ]]; }
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

work="$(mktemp -d)"
xvfb_pid="" terminal_pid=""
stop_terminal() {
  [[ -n "$terminal_pid" ]] && kill "$terminal_pid" 2> /dev/null && wait "$terminal_pid" 2> /dev/null
  terminal_pid=""
  tmux -L "nocarrier-graphics-$$" kill-server 2> /dev/null
}
cleanup() {
  stop_terminal
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The show runs at 4 times real time: the bar from 4.4 s after the start to 10 s, the menu from
# 13.5 s.
speed=4
keys="--key 40s=Space --key 50s=Space"
bar_from=18 bar_to=39 menu_at=58 stop_at=64

echo "references from headless runs"
bar_references=()
screenshot_args=()
for k in $(seq 0 127); do  # the bar's table repeats every 128 frames
  bar_references+=("$work/bar-$k.png")
  screenshot_args+=(--screenshot-at "$(awk -v k="$k" 'BEGIN { printf "%.6f", 20 + (k + 0.5) / 70.087 }')" "$work/bar-$k.png")
done
"$nocarrier" "${screenshot_args[@]}" || { echo "FAIL: the bar references"; exit 1; }
# shellcheck disable=SC2086
"$nocarrier" $keys --screenshot-at "$menu_at" "$artifacts/menu-reference.png" || { echo "FAIL: the menu reference"; exit 1; }

Xvfb -displayfd 3 -screen 0 1600x1100x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=":$(cat "$work/display")"
echo "display $DISPLAY"

# Runs in the terminal: its size and settings before and after, nocarrier's exit code. The
# options are in $work/arguments, a wrapper command (tmux, the silent link) in $work/wrapper.
cat > "$work/show.sh" << SCRIPT
#!/bin/sh
cd "$documents"
[ -f "$work/env" ] && . "$work/env"
stty -g > "$work/stty.before"
python3 -c 'import fcntl, struct, termios; print(*struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))' > "$work/winsize"
date +%s.%N > "$work/started"
"$nocarrier" --speed $speed \$(cat "$work/arguments")
echo \$? > "$work/exit"
stty -g > "$work/stty.after"
exec sleep 600
SCRIPT
printf 'set -g status off\nset -g default-terminal tmux-256color\n' > "$work/tmux.conf"
cat > "$work/run.sh" << SCRIPT
#!/bin/sh
case "\$(cat "$work/wrapper")" in
  tmux) exec tmux -L "nocarrier-graphics-$$" -f "$work/tmux.conf" new-session sh "$work/show.sh" ;;
  silent) exec python3 "$here/slow_link.py" --silent sh "$work/show.sh" ;;  # a terminal that never answers
  *) exec sh "$work/show.sh" ;;
esac
SCRIPT
# The document's program: says so where the cursor is (clearing nothing itself), and ends when
# the test lets it.
cat > "$work/comspec" << SCRIPT
#!/bin/sh
printf 'THE CHILD HAS THE TERMINAL\\r\\n'
: > "$work/child.started"
while [ ! -e "$work/child.done" ]; do sleep 0.05; done
SCRIPT
chmod +x "$work/show.sh" "$work/run.sh" "$work/comspec"

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

start_terminal() {  # start_terminal TERMINAL COLUMNS ROWS WRAPPER OPTIONS...
  local terminal=$1 columns=$2 rows=$3
  inset=0  # where the text starts in the window, in pixels from its top left corner
  echo "$4" > "$work/wrapper"
  shift 4
  echo "$*" > "$work/arguments"
  rm -f "$work/exit" "$work/stty.before" "$work/stty.after" "$work/winsize" "$work/started" "$work/kitty.sock" \
    "$work/child.started" "$work/child.done"
  echo "${environment:-}" > "$work/env"
  case "$terminal" in
    kitty)
      kitty --config NONE -o font_family="DejaVu Sans Mono" -o font_size=10 -o placement_strategy=top-left \
        -o window_padding_width=0 -o remember_window_size=no -o initial_window_width="${columns}c" \
        -o initial_window_height="${rows}c" -o cursor_blink_interval=0 -o enable_audio_bell=no \
        -o allow_remote_control=yes --listen-on "unix:$work/kitty.sock" "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
    xterm | plain-xterm)  # as a VT340 with sixels, or as it starts by default
      local as_vt340=(-ti vt340 -xrm 'XTerm*numColorRegisters: 1024')
      [[ "$terminal" == plain-xterm ]] && as_vt340=()
      xterm "${as_vt340[@]}" -fa "DejaVu Sans Mono" -fs 10 -b 0 -bw 0 \
        -bg black -fg white -geometry "${columns}x${rows}+0+0" -e "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
    white-xterm)  # in its own colours, black on white, with its inner border of 2 pixels
      inset=2
      xterm -fa "DejaVu Sans Mono" -fs 10 -bw 0 -geometry "${columns}x${rows}+0+0" -e "$work/run.sh" \
        > "$work/terminal.log" 2>&1 &
      ;;
    st)  # its border of 2 pixels
      inset=2
      st -f "DejaVu Sans Mono:size=10" -g "${columns}x${rows}+0+0" -e "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
    alacritty)  # its own theme: a background of 1d1f21; drawn with Mesa's software GL
      : > "$work/alacritty.yml"
      alacritty --config-file "$work/alacritty.yml" -o window.dimensions.columns="$columns" \
        -o window.dimensions.lines="$rows" -o font.size=10 -o 'font.normal.family="DejaVu Sans Mono"' \
        -e "$work/run.sh" > "$work/terminal.log" 2>&1 &
      ;;
  esac
  terminal_pid=$!
  for _ in $(seq 300); do [[ -s "$work/started" ]] && break; sleep 0.1; done
  if [[ ! -s "$work/started" ]]; then
    fail "the terminal did not start the show"
    cat "$work/terminal.log"
    return 1
  fi
  # The cell area in screen pixels: the terminal's text starts at the window's corner, at +0+0.
  local size
  read -r -a size < "$work/winsize"  # rows columns xpixels ypixels
  cell_width=$((size[2] / size[1])) cell_height=$((size[3] / size[0]))
  area="$((inset + (size[1] - 80) / 2 * cell_width)) $((inset + (size[0] - 25) / 2 * cell_height)) $((80 * cell_width)) $((25 * cell_height))"
  echo "$terminal ${size[1]}x${size[0]}, cells of ${cell_width}x${cell_height}, cell area $area"
}

started_at() { cat "$work/started"; }
# Sleeps until virtual time SECONDS of the show.
at_virtual() {
  sleep "$(awk -v s="$(started_at)" -v t="$1" -v speed="$speed" -v now="$(date +%s.%N)" \
    'BEGIN { w = s + t / speed - now; printf "%.3f", (w > 0 ? w : 0) }')"
}
# Real seconds from now to virtual time SECONDS (0 when it has passed).
seconds_to_virtual() {
  awk -v s="$(started_at)" -v t="$1" -v speed="$speed" -v now="$(date +%s.%N)" \
    'BEGIN { w = s + t / speed - now; printf "%.3f", (w > 0 ? w : 0) }'
}
# Not the picture of the menu (a picture left behind would be).
expect_no_picture() {  # expect_no_picture NAME
  local shot="$artifacts/$case_name-$1.png"
  import -window root "$shot"
  # shellcheck disable=SC2086
  if "$check" same "$shot" $area "$artifacts/menu-reference.png" > "$work/check.log" 2>&1; then
    fail "$1: the picture is still on the screen"
  fi
}
# kitty's screen as text contains TEXT, within 20 s.
wait_kitty_text() {
  for _ in $(seq 100); do
    kitty @ --to "unix:$work/kitty.sock" get-text > "$work/text" 2> "$work/get-text.log" && grep -qF "$1" "$work/text" && return 0
    sleep 0.2
  done
  fail "kitty never showed '$1' in text cells ($(cat "$work/get-text.log"))"
  return 1
}
wait_file() {  # wait_file PATH: up to 20 s
  for _ in $(seq 200); do [[ -e "$1" ]] && return 0; sleep 0.1; done
  return 1
}

# shoot_until NAME SECONDS CHECK ARGS...: screenshots into $artifacts/$case_name-NAME.png until
# the check passes with them (the screenshot's path and the cell area come first in ARGS), or
# SECONDS of real time have passed.
shoot_until() {
  local name=$1 until kind=$3 shot="$artifacts/$case_name-$1.png"
  until=$(awk -v now="$(date +%s.%N)" -v s="$2" 'BEGIN { printf "%.3f", now + s }')
  shift 3
  while :; do
    import -window root "$shot"
    # shellcheck disable=SC2086
    if "$check" "$kind" "$shot" $area "$@" > "$work/check.log" 2>&1; then
      echo "$case_name $name: $(cat "$work/check.log")"
      return 0
    fi
    awk -v now="$(date +%s.%N)" -v until="$until" 'BEGIN { exit !(now < until) }' || break
    sleep 0.2
  done
  fail "$name: $(cat "$work/check.log")"
  return 1
}

wait_exit() {
  for _ in $(seq 300); do
    [[ -s "$work/exit" && -s "$work/stty.after" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$work/exit" ]]; then
    fail "the show did not end"
    return 1
  fi
  [[ "$(cat "$work/exit")" == 0 ]] || fail "exit code $(cat "$work/exit")"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's settings were not restored"
}

# The picture through the whole opening to the menu, then the menu's last screen left as cells.
# Auto chooses: kitty shows no sixels and xterm no kitty images, so an exact picture in either
# is the protocol auto had to choose.
picture_case() {  # picture_case TERMINAL COLUMNS ROWS
  case_name="$1-$2x$3"
  # shellcheck disable=SC2086
  start_terminal "$1" "$2" "$3" none --graphics auto $keys --stop-at "$stop_at" || return
  at_virtual "$bar_from"
  shoot_until bar "$(seconds_to_virtual "$bar_to")" band "${bar_references[@]}"
  at_virtual "$menu_at"
  shoot_until menu "$(seconds_to_virtual "$((stop_at - 1))")" same "$artifacts/menu-reference.png"
  wait_exit || { stop_terminal; return; }
  sleep 0.5
  expect_no_picture after
  [[ "$1" == kitty ]] && wait_kitty_text "Type the number and press Enter."
  stop_terminal
}

# From the menu a document's program, then (kitty) a terminal made too small and large again:
# the picture gives way each time and comes back.
hand_over_case() {  # hand_over_case TERMINAL
  case_name="$1-hand-over"
  # shellcheck disable=SC2086
  environment="export COMSPEC='$work/comspec'" start_terminal "$1" 80 25 none --graphics auto $keys \
    --key "$((menu_at + 2))s=1" --key "$((menu_at + 2)).1s=Enter" || return
  at_virtual "$menu_at"
  shoot_until menu "$(seconds_to_virtual "$((menu_at + 2))")" same "$artifacts/menu-reference.png"
  if ! wait_file "$work/child.started"; then
    fail "the document's program did not start"
    stop_terminal
    return
  fi
  shoot_until child 10 lit
  [[ "$1" == kitty ]] && wait_kitty_text "THE CHILD HAS THE TERMINAL"
  touch "$work/child.done"
  shoot_until menu-again 20 same "$artifacts/menu-reference.png"
  if [[ "$1" == kitty ]]; then
    kitty @ --to "unix:$work/kitty.sock" resize-os-window --width 70 --height 20 --unit cells
    wait_kitty_text "The presentation needs at least 80x25." && expect_no_picture too-small
    kitty @ --to "unix:$work/kitty.sock" resize-os-window --width 80 --height 25 --unit cells
    shoot_until menu-larger-again 20 same "$artifacts/menu-reference.png"
  fi
  stop_terminal
}

# The band as text cells, though the terminal shows pictures.
cells_case() {  # cells_case NAME TERMINAL WRAPPER OPTIONS...
  case_name="$1"
  local terminal=$2 wrapper=$3
  shift 3
  start_terminal "$terminal" 80 25 "$wrapper" "$@" --stop-at "$bar_to" || return
  at_virtual "$bar_from"
  shoot_until bar "$(seconds_to_virtual "$bar_to")" cells
  stop_terminal
}

# Text cells in a terminal of its own colours: the menu in the colours of the headless menu frame
# (st takes one palette entry from each OSC 4; alacritty's black is its theme's grey unless told),
# the terminal's margin in the VGA's black while playing (xterm's inner border), and its own
# background back at the end.
colours_case() {  # colours_case TERMINAL
  case_name="$1-colours"
  # shellcheck disable=SC2086
  start_terminal "$1" 80 25 none --graphics cells $keys --stop-at "$stop_at" || return
  at_virtual "$menu_at"
  local width=$((80 * cell_width + 2 * inset))
  if [[ "$1" != white-xterm ]]; then  # in 16 colours there: its own ANSI colours
    shoot_until menu "$(seconds_to_virtual "$((stop_at - 1))")" colours "$artifacts/menu-reference.png"
  fi
  if ((inset > 0)); then
    import -window root "$artifacts/$case_name-margin.png"
    "$check" region "$artifacts/$case_name-margin.png" 0 0 "$width" "$inset" 000000 > "$work/check.log" 2>&1 ||
      fail "the margin while playing: $(cat "$work/check.log")"
  fi
  wait_exit || { stop_terminal; return; }
  sleep 0.5
  import -window root "$artifacts/$case_name-after.png"
  local own="" last_row
  last_row="$((inset + 40 * cell_width)) $((inset + 24 * cell_height)) $((40 * cell_width)) $cell_height"
  case "$1" in
    white-xterm) own="0 0 $width $inset ffffff" ;;
    alacritty) own="$last_row 1d1f21" ;;
  esac
  if [[ -n "$own" ]]; then
    # shellcheck disable=SC2086
    "$check" region "$artifacts/$case_name-after.png" $own > "$work/check.log" 2>&1 ||
      fail "the terminal's own background after the end: $(cat "$work/check.log")"
  fi
  stop_terminal
}

for terminal in kitty xterm; do
  has "$terminal" && picture_case "$terminal" 80 25
done
for terminal in st alacritty; do
  has "$terminal" && colours_case "$terminal"
done
has xterm && colours_case white-xterm
has xterm && picture_case xterm 180 30  # an offset sixel would pass 1000 pixels: xterm would drop it
has kitty && picture_case kitty 100 30
for terminal in kitty xterm; do
  has "$terminal" && hand_over_case "$terminal"
done
cells_host="${terminals[0]}"
cells_case cells-forced "$cells_host" none --graphics cells
command -v tmux > /dev/null && cells_case cells-in-tmux "$cells_host" tmux --graphics auto
cells_case cells-without-answers "$cells_host" silent --graphics auto
# xterm without sixels: text cells, whose colours it changes only in what it draws after a
# palette change, so that the bar must come in colours of their own.
[[ " ${terminals[*]} " == *" xterm "* ]] && cells_case cells-in-plain-xterm plain-xterm none --graphics auto

echo "screenshots in $artifacts"
if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all graphics terminal cases passed"
