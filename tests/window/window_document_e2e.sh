#!/usr/bin/env bash
# A document opened in the real window on an Xvfb display: the command interpreter and the
# editor run on the window's own terminal, their screen is drawn in the window's text mode, the
# window's keys reach them, and the menu comes back when they end. Once with a scripted stand-in
# for an editor (its screen compared cell for cell with the same bytes drawn by the window's
# child screen), once with nano (its title bar, Ctrl-X to leave), and once with a COMSPEC that
# names nothing runnable (the reason stays in the window until Enter, then the show goes on).
# usage: window_document_e2e.sh NOCARRIER COMSPEC SCREENSHOT_CHECK CHILD_SCREEN_PICTURE DOCUMENTS ARTIFACT_DIR
# Exit code 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
nocarrier="$1" comspec="$2" check="$3" picture="$4" documents="$5" artifacts="$6"
stand_in="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/stand_in_editor.sh"

speed=4
source "$(dirname "${BASH_SOURCE[0]}")/window_session.sh"

# The screens each step waits for, from headless runs of the same keys on the virtual clock.
shoot_references
"$stand_in" --screen sux1.dat | "$picture" "$artifacts/stand-in-reference.png"
no_interpreter=/nonexistent/command.com
printf 'nocarrier: cannot run %s: No such file or directory\r\nPress Enter to go back.' "$no_interpreter" |
  "$picture" "$artifacts/no-interpreter-reference.png"

# Waits until the window shows the screen of REFERENCE (a loaded machine may lag behind the
# fixed waits), so that the next key comes where the show reads it.
wait_screen() {  # wait_screen NAME
  tries=40 capture_until "$work/$1.png" same "$work/$1.png" "$artifacts/$1-reference.png" > /dev/null ||
    { echo "the window never showed the $1" >&2; failed=1; }
}
# Starts the show in the window with EDITOR (and COMSPEC, the project's by default) and goes to
# the menu.
start_to_menu() {
  (cd "$documents" && env -u VISUAL EDITOR="$1" COMSPEC="${2:-$comspec}" "$nocarrier" --window --speed "$speed" \
    > "$work/stdout" 2> "$work/stderr") &
  nocarrier_pid=$!
  window=$(xdotool search --sync --name '^nocarrier$' | head -1)
  xdotool windowfocus --sync "$window"
  after_virtual 19
  xdotool key space
  after_virtual 8
  wait_screen intro
  xdotool key space
  after_virtual 4
  wait_screen menu
}
# Leaves through choice 6, the epilogue and the held credits; the exit code must be 0.
leave() {
  xdotool type 6
  xdotool key Return
  after_virtual 6
  wait_screen epilogue
  xdotool key space
  after_virtual 4
  wait_screen credits
  xdotool key x
  expect_clean_exit
}

failed=0
start_to_menu "$stand_in"
xdotool type 1
xdotool key Return
capture_until "$artifacts/stand-in.png" same "$artifacts/stand-in.png" "$artifacts/stand-in-reference.png" || failed=1
xdotool key q
capture_until "$artifacts/menu-after-stand-in.png" same "$artifacts/menu-after-stand-in.png" \
  "$artifacts/menu-reference.png" || failed=1
leave

if command -v nano > /dev/null; then
  start_to_menu nano
  xdotool type 2
  xdotool key Return
  # nano's title bar: black on light grey (reverse video) across the top row.
  capture_until "$artifacts/nano.png" row-colour "$artifacts/nano.png" 1 AAAAAA || failed=1
  xdotool key ctrl+x
  capture_until "$artifacts/menu-after-nano.png" same "$artifacts/menu-after-nano.png" \
    "$artifacts/menu-reference.png" || failed=1
  leave
else
  echo "nano is not installed: its part is left out" >&2
fi

start_to_menu "$stand_in" "$no_interpreter"
xdotool type 3
xdotool key Return
capture_until "$artifacts/no-interpreter.png" same "$artifacts/no-interpreter.png" \
  "$artifacts/no-interpreter-reference.png" || failed=1
xdotool key x  # only Enter goes back
sleep 0.5
capture_until "$artifacts/no-interpreter-kept.png" same "$artifacts/no-interpreter-kept.png" \
  "$artifacts/no-interpreter-reference.png" || failed=1
xdotool key Return
capture_until "$artifacts/menu-after-no-interpreter.png" same "$artifacts/menu-after-no-interpreter.png" \
  "$artifacts/menu-reference.png" || failed=1
leave
echo "screenshots in $artifacts"
exit "$failed"
