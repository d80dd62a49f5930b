#!/bin/sh
# A stand-in for an editor in the window's end-to-end test: on the alternate screen, white on
# blue, it shows the name of the file it was given and a line of characters that code page 437
# has and has not, hides the cursor, and ends at the first key typed.
# usage: stand_in_editor.sh FILE        (stand_in_editor.sh --screen FILE: only the screen's bytes)
screen() {
  printf '\033[?1049h\033[?25l\033[44;97m\033[2J\033[H'
  printf 'STAND-IN EDITOR\r\n\r\nfile: %s\r\n' "$1"
  printf 'caf\303\251 \342\224\200\342\224\201\342\224\217 \342\200\234quoted\342\200\235\r\n'
  printf '\033[1;31mred\033[0;44;97m and \033[7mreverse\033[0m\r\n'
}
if [ "$1" = "--screen" ]; then
  screen "$2"
  exit 0
fi
screen "$1"
saved=$(stty -g)
stty raw -echo
dd bs=1 count=1 > /dev/null 2>&1
stty "$saved"
printf '\033[0m\033[?25h\033[?1049l'
