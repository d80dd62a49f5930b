#!/usr/bin/env bash
# nocarrier-page-compile given sources it cannot use: one clear line for each, exit 1, no crash
# and no wait; and an output that cannot be written whole.
set -uo pipefail
compiler="$1"
art="$2"
work="$3"
# Six pages' sources, each under its own name: a directory, an empty file, no file at all, a
# link to /dev/zero (read without end before), a FIFO (waited on for ever before) and a file
# larger than any page.
failures=0
fail() { echo "FAIL: $*"; failures=1; }
sources=("$art"/*.page)
names=()
for i in 3 4 5 6 7 8; do names[i]="$(basename "${sources[i]}")"; done
rm -rf "$work/bad"
mkdir -p "$work/bad/${names[3]}"
: > "$work/bad/${names[4]}"
ln -s /dev/zero "$work/bad/${names[6]}"
mkfifo "$work/bad/${names[7]}"
head -c 2000000 /dev/zero | tr '\0' ' ' > "$work/bad/${names[8]}"
for i in 3 4 5 6 7 8; do sources[i]="$work/bad/${names[i]}"; done
timeout 20 "$compiler" "$work/store.cpp" "${sources[@]}" > /dev/null 2> "$work/err.txt"
code=$?
[[ $code -eq 1 ]] || fail "exit code $code, expected 1"
for expected in "bad/${names[3]}: is a directory" "bad/${names[4]}:1:1: missing \[glyphs\]" "bad/${names[5]}: cannot read" \
  "bad/${names[6]}: not a regular file" "bad/${names[7]}: not a regular file" "bad/${names[8]}: larger than 1048576 bytes"; do
  grep -q "$expected" "$work/err.txt" || { fail "no line '$expected' in:"; cat "$work/err.txt"; }
done
[[ $(wc -l < "$work/err.txt") -eq 6 ]] || fail "not one line per bad source"

# A store that cannot be written whole (the file size limit fails the writes as a full disk
# does) leaves the one there before, and nothing beside it.
rm -rf "$work/out" && mkdir -p "$work/out"
echo old > "$work/out/store.cpp"
(trap '' XFSZ && ulimit -f 16 && "$compiler" "$work/out/store.cpp" "$art"/*.page > /dev/null 2> "$work/err.txt")
code=$?
[[ $code -eq 1 ]] || fail "full disk: exit code $code, expected 1"
[[ "$(cat "$work/out/store.cpp")" == old ]] || fail "full disk: the store there before was spoiled"
[[ "$(ls "$work/out")" == store.cpp ]] || fail "full disk: left $(ls "$work/out")"
grep -q "cannot write .*store.cpp: File too large" "$work/err.txt" || fail "full disk: $(cat "$work/err.txt")"
"$compiler" "$work/out/store.cpp" "$art"/*.page || fail "the sources do not compile"
grep -q "PageStore" "$work/out/store.cpp" || fail "no page store written"
exit $failures
