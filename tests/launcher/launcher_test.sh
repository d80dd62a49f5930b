#!/usr/bin/env bash
# The nocarrier command: help, version, refused options, no terminal, headless runs with keys and
# screenshots, a document shown in the built-in viewer, and signals from outside as a break signalled
# by DOS.
set -uo pipefail
nocarrier="$1"
test_child="$2"
artifacts="$3"
mkdir -p "$artifacts"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_code() {  # expected, description, command...
  local expected="$1" what="$2"
  shift 2
  "$@" > "$artifacts/out.txt" 2> "$artifacts/err.txt" < /dev/null
  local code=$?
  [[ $code -eq $expected ]] || fail "$what: exit code $code, expected $expected ($(head -c 300 "$artifacts/err.txt"))"
}

expect_code 0 "--help" "$nocarrier" --help
grep -q -- "--window" "$artifacts/out.txt" || fail "--help does not list --window"
expect_code 0 "--version" "$nocarrier" --version
grep -q "^nocarrier " "$artifacts/out.txt" || fail "--version prints no version"
expect_code 2 "unknown option" "$nocarrier" --colour
grep -q "unknown option '--colour'" "$artifacts/err.txt" || fail "unknown option not named"
expect_code 2 "bad speed" "$nocarrier" --speed fast
expect_code 2 "no terminal" "$nocarrier"
[[ $(wc -l < "$artifacts/err.txt") -eq 1 ]] || fail "no terminal: not one line on standard error"
# A caller without a terminal (ssh -T) gets no show.
expect_code 2 "kiosk without a terminal" "$nocarrier" --kiosk
grep -q "needs a terminal" "$artifacts/err.txt" || fail "kiosk without a terminal: $(cat "$artifacts/err.txt")"
# Refused before the run starts, in one line each: no screenshot an hour later, no wrapped time.
expect_code 1 "unwritable screenshot" "$nocarrier" --screenshot-at 3600s "$artifacts/no/such/dir/x.png"
[[ $(grep -c -- "--screenshot-at: cannot create .*x.png: No such file" "$artifacts/err.txt") -eq 1 ]] || fail "unwritable screenshot not reported once"
expect_code 2 "time beyond the clock" "$nocarrier" --headless --stop-at 651322084377s
grep -q "later than the virtual clock goes (about [0-9]* years)" "$artifacts/err.txt" ||
  fail "time beyond the clock: no range given"
# Screenshots without the VGA font: what is missing, in plain words, before the run starts.
if unshare -rm true 2> /dev/null; then
  mkdir -p "$artifacts/empty"
  expect_code 1 "screenshot without the font" unshare -rm sh -c \
    'for d in /usr/share/fonts /usr/local/share/fonts; do [ -d $d ] && mount --bind "$1" $d; done; shift; exec "$@"' \
    sh "$artifacts/empty" "$nocarrier" --screenshot-at 1s "$artifacts/no-font.png"
  grep -q "needs the VGA font.*fonts-pc" "$artifacts/err.txt" || fail "missing font not named: $(head -c 300 "$artifacts/err.txt")"
  grep -q "unexpectedly" "$artifacts/err.txt" && fail "missing font reported as a machine fault"
  [[ -e "$artifacts/no-font.png" ]] && fail "a screenshot was written without the font"
  expect_code 1 "recorded pictures without the font" unshare -rm sh -c \
    'for d in /usr/share/fonts /usr/local/share/fonts; do [ -d $d ] && mount --bind "$1" $d; done; shift; exec "$@"' \
    sh "$artifacts/empty" "$nocarrier" --record "$artifacts/no-font.gif" --to 2s
  grep -q "^nocarrier: --record needs the VGA font.*fonts-pc" "$artifacts/err.txt" ||
    fail "missing font for a recording not named: $(head -c 300 "$artifacts/err.txt")"
  # A screenshot over a file on a full disk (a full tmpfs of its own): exit 1, the file kept as it
  # was, nothing else left there. The login's picture takes more than the page the old file frees.
  mkdir -p "$artifacts/full"
  expect_code 1 "screenshot on a full disk" unshare -rm sh -c \
    'mount -t tmpfs -o size=256k tmpfs "$1" || exit 99
     printf old > "$1/notes.png"; dd if=/dev/zero of="$1/fill" bs=4k 2> /dev/null
     "$2" --screenshot-at 14.8s "$1/notes.png"; code=$?
     echo "left: $(ls "$1" | tr "\n" " ")$(cat "$1/notes.png")" >&2; exit $code' sh "$artifacts/full" "$nocarrier"
  grep -qx "left: fill notes.png old" "$artifacts/err.txt" || fail "screenshot on a full disk: $(cat "$artifacts/err.txt")"
  grep -q "No space left on device" "$artifacts/err.txt" || fail "screenshot on a full disk: no reason given"
else
  echo "note: no user namespaces here; the missing-font and full-disk cases are not run"
fi
for what in --help --version; do
  "$nocarrier" "$what" > /dev/full 2> "$artifacts/err.txt"
  code=$?
  [[ $code -eq 1 ]] && grep -q "cannot write" "$artifacts/err.txt" || fail "$what to a full device: exit code $code"
done
expect_code 2 "no display" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$nocarrier" --window
grep -q "no display for --window" "$artifacts/err.txt" || fail "no display: $(cat "$artifacts/err.txt")"
# A display that is not there: SDL has nothing to show the window on, or falls back to a driver
# that shows nothing.
expect_code 2 "unreachable display" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999 "$nocarrier" --window
grep -q "no display for --window" "$artifacts/err.txt" || fail "unreachable display: $(cat "$artifacts/err.txt")"
[[ $(wc -l < "$artifacts/err.txt") -eq 1 ]] || fail "unreachable display: not one line: $(cat "$artifacts/err.txt")"

# Free-running: the whole show to the credits in well under a second of host time.
rm -f "$artifacts"/*.png
expect_code 0 "headless to the end" "$nocarrier" --headless --key 17s=x --key 21s=q --key 30s=6 --key 30.1s=Enter \
  --key 40s=z --screenshot-at 14.8s "$artifacts/login.png" --screenshot-at 60s "$artifacts/credits.png"
for shot in login credits; do
  [[ -s "$artifacts/$shot.png" ]] || fail "no $shot screenshot"
  [[ "$(head -c 8 "$artifacts/$shot.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "$shot is not a PNG"
done

# The PC's Pause in the bar at 20 s: the screen stands as it was until the x at 25 s, which the
# program never gets (the bar runs on after it).
rm -f "$artifacts"/pause-*.png
expect_code 0 "headless with Pause" "$nocarrier" --headless --key 20s=Pause --key 25s=x \
  --screenshot-at 20.1s "$artifacts/pause-early.png" --screenshot-at 24.9s "$artifacts/pause-late.png" \
  --screenshot-at 26s "$artifacts/pause-after.png" --screenshot-at 27s "$artifacts/pause-later.png"
cmp -s "$artifacts/pause-early.png" "$artifacts/pause-late.png" || fail "Pause: the screen changed while paused"
cmp -s "$artifacts/pause-after.png" "$artifacts/pause-later.png" && fail "Pause: the bar stood still after the key"
grep -q "Pause" <("$nocarrier" --help) || fail "--help does not name Pause"

# A document action headless: no terminal to lend a child, so COMSPEC is not run; the document is
# shown in the built-in viewer (recorded as any other screen), the working folder's copy first,
# and the keys scripted for it page and close it.
report="$artifacts/child-report.txt"
rm -f "$report" "$artifacts/viewer.cast"
printf 'FIRST LINE OF THE COPY\r\n' > "$artifacts/sux2.dat"
(cd "$artifacts" && COMSPEC="$test_child" NOCARRIER_CHILD_REPORT="$report" expect_code 0 "document action" \
  "$nocarrier" --headless --key 17s=x --key 21s=q --key 30s=1 --key 30.1s=Enter --key 45s=PageDown --key 47s=q \
  --key 50s=2 --key 50.1s=Enter --key 60s=Esc --to 62s --record "$artifacts/viewer.cast")
rm -f "$artifacts/sux2.dat"
[[ -f "$report" ]] && fail "headless ran the command interpreter: $(tr '\n' ' ' < "$report")"
cast="$artifacts/viewer.cast"
for shown in "sux1.dat" "lines 1-23 of 101" "24-46" "sux2.dat" "FIRST LINE OF THE COPY" "lines 1-1 of 1"; do
  grep -q -- "$shown" "$cast" 2> /dev/null || fail "viewer: '$shown' not shown"
done
# (The second document shows only if q went back to the menu, which then read 2.)

# A signal from outside ends the run at once with exit code 255: SIGQUIT too, which would
# otherwise end it without the way back (and without a code of ours).
for signal in INT TERM HUP QUIT; do
  "$nocarrier" --headless --speed 1 < /dev/null > /dev/null 2>&1 &
  pid=$!
  sleep 1
  kill -"$signal" "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then
    fail "SIG$signal did not end the run"
    kill -KILL "$pid"
  fi
  wait "$pid"
  code=$?
  [[ $code -eq 255 ]] || fail "SIG$signal: exit code $code, expected 255"
done

((failures == 0)) && echo "all launcher checks passed"
exit $((failures > 0))
