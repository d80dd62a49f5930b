#!/usr/bin/env bash
# nocarrier --record as a user runs it: the files it makes, the same bytes twice, a part cut by
# --from/--to, the progress line only on a terminal, and the errors that leave no file behind.
set -uo pipefail
nocarrier="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {  # expected-code description command...
  local expected="$1" what="$2"
  shift 2
  "$@" > out.txt 2> err.txt < /dev/null
  local code=$?
  [[ $code -eq $expected ]] || fail "$what: exit code $code, expected $expected ($(head -c 300 err.txt))"
}
no_file() {  # name description: nothing under the name, and no temporary file beside it
  [[ ! -e "$1" ]] || fail "$2: $1 was left behind"
  local left
  left=$(find "$(dirname "$1")" -maxdepth 1 -name '*.part' 2> /dev/null)
  [[ -z "$left" ]] || fail "$2: temporary file left: $left"
}

# Refused before the run starts: exit 1 where the file cannot be had, 2 for a name of no format;
# a message naming the problem, no file.
run 2 "unknown extension" "$nocarrier" --demo --record show.avi
grep -q "must end in .cast, .webp, .gif, .mp4, .webm or .txt" err.txt || fail "unknown extension: $(cat err.txt)"
no_file show.avi "unknown extension"
run 1 "missing folder" "$nocarrier" --demo --record missing/show.gif
grep -q "cannot create missing/show.gif" err.txt || fail "missing folder: $(cat err.txt)"
mkdir -p locked && chmod 555 locked
if [[ $(id -u) -ne 0 ]]; then
  run 1 "unwritable folder" "$nocarrier" --demo --record locked/show.cast
  no_file locked/show.cast "unwritable folder"
fi
run 1 "video without ffmpeg" env PATH=/nonexistent "$nocarrier" --demo --record show.mp4
grep -q "needs the ffmpeg program" err.txt || fail "video without ffmpeg: $(cat err.txt)"
no_file show.mp4 "video without ffmpeg"
run 2 "nothing ends the run" "$nocarrier" --record show.cast
no_file show.cast "nothing ends the run"
run 2 "--from without --record" "$nocarrier" --headless --demo --from 3s
run 2 "--to before --from" "$nocarrier" --demo --record show.cast --from 20s --to 10s
run 2 "--stop-at before --from" "$nocarrier" --demo --record show.cast --from 30s --stop-at 20s
no_file show.cast "--stop-at before --from"
run 2 "--record in a window" "$nocarrier" --window --demo --record show.cast

# The whole demonstration twice: the same bytes, no wall-clock time in them, nothing said on a
# standard error that is no terminal.
run 0 "first cast" "$nocarrier" --demo --record first.cast
[[ -s err.txt ]] && fail "a progress line without a terminal: $(head -c 200 err.txt)"
run 0 "second cast" "$nocarrier" --demo --record second.cast
cmp -s first.cast second.cast || fail "two recordings of the demonstration differ"
head -n 1 first.cast | grep -qx '{"version": 2, "width": 80, "height": 25}' || fail "cast header: $(head -n 1 first.cast)"
SOURCE_DATE_EPOCH=1700000000 run 0 "cast with a date" "$nocarrier" --demo --record dated.cast --to 1s
head -n 1 dated.cast | grep -q '"timestamp": 1700000000' || fail "SOURCE_DATE_EPOCH not in the header"

# A part: three seconds of the raster bar, as a cast (its last event at 3 s) and as a WebP.
run 0 "a part as cast" "$nocarrier" --demo --record bar.cast --from 17s --to 20s
[[ "$(tail -n 1 bar.cast | cut -d, -f1)" == "[3.000000" ]] || fail "the part does not last 3 s: $(tail -n 1 bar.cast | head -c 40)"
run 0 "a part as WebP" "$nocarrier" --demo --record bar.webp --from 17s --to 20s
[[ "$(head -c 4 bar.webp)" == "RIFF" && "$(dd if=bar.webp bs=1 skip=8 count=4 2> /dev/null)" == "WEBP" ]] ||
  fail "bar.webp is not a WebP file"

# A recording that fails on the way (the file grows past what may be written, as on a full
# disk) says why, ends with exit code 1 and keeps the file that was there.
echo old > kept.webp
(ulimit -f 200 && run 1 "file too large" "$nocarrier" --demo --record kept.webp)
grep -q "cannot write kept.webp: File too large" err.txt || fail "file too large: $(head -c 300 err.txt)"
[[ "$(cat kept.webp)" == "old" ]] || fail "a failed recording spoiled the file already there"
no_file kept.webp.part "file too large"

# A break (SIGINT) during the recording: exit code 255 and no file.
"$nocarrier" --demo --record broken.gif --speed 1 > /dev/null 2> err.txt < /dev/null &
pid=$!
sleep 1
kill -INT "$pid"
wait "$pid"
code=$?
[[ $code -eq 255 ]] || fail "SIGINT while recording: exit code $code, expected 255"
no_file broken.gif "SIGINT while recording"
grep -q "broken.gif not written" err.txt || fail "SIGINT while recording: $(head -c 300 err.txt)"

# An ffmpeg that stops reading, one that reads everything and never ends, and one that also
# ignores SIGTERM: a SIGTERM still ends the run with 255, ffmpeg with it, and leaves no file.
mkdir -p fake
for fake in "exec sleep 1000" "cat <&3 > /dev/null; exec sleep 1000" "trap '' TERM; exec sleep 1000"; do
  printf '#!/bin/sh\necho $$ > "%s/ffmpeg.pid"\n%s\n' "$work" "$fake" > fake/ffmpeg
  chmod +x fake/ffmpeg
  rm -f ffmpeg.pid
  PATH="$work/fake:$PATH" "$nocarrier" --demo --record hung.mp4 --to 2s > /dev/null 2> err.txt < /dev/null &
  pid=$!
  sleep 1
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then
    fail "ffmpeg '$fake': SIGTERM did not end the run"
    kill -KILL "$pid"
  fi
  wait "$pid"
  code=$?
  [[ $code -eq 255 ]] || fail "ffmpeg '$fake': exit code $code, expected 255 ($(head -c 300 err.txt))"
  no_file hung.mp4 "ffmpeg '$fake'"
  if [[ -s ffmpeg.pid ]] && kill -0 "$(cat ffmpeg.pid)" 2> /dev/null; then
    fail "ffmpeg '$fake' was left running"
    kill -KILL "$(cat ffmpeg.pid)"
  fi
done

# On a terminal the progress line is drawn and ends in the summary.
if command -v script > /dev/null; then
  script -qec "$nocarrier --demo --record tty.cast --to 5s" /dev/null > tty.txt 2>&1 < /dev/null
  grep -q "recorded tty.cast: 5.0 s, [0-9]* frames" tty.txt || fail "no summary on a terminal: $(head -c 300 tty.txt)"
fi

((failures == 0)) && echo "all recording command checks passed"
exit $((failures > 0))
