#!/usr/bin/env bash
# nocarrier-page-compile given sources it cannot use: one clear line for each, exit 1, no crash.
set -uo pipefail
compiler="$1"
art="$2"
work="$3"
mkdir -p "$work/a-directory.page"
: > "$work/empty.page"
failures=0
sources=("$art"/*.page)
sources[3]="$work/a-directory.page"
sources[4]="$work/empty.page"
sources[5]="$work/missing.page"
"$compiler" "$work/store.cpp" "${sources[@]}" > /dev/null 2> "$work/err.txt"
code=$?
[[ $code -eq 1 ]] || { echo "FAIL: exit code $code, expected 1"; failures=1; }
for expected in "a-directory.page: is a directory" "empty.page:1:1: missing \[glyphs\]" "missing.page: cannot read"; do
  grep -q "$expected" "$work/err.txt" || { echo "FAIL: no line '$expected' in:"; cat "$work/err.txt"; failures=1; }
done
[[ $(wc -l < "$work/err.txt") -eq 3 ]] || { echo "FAIL: not one line per bad source"; failures=1; }
exit $failures
