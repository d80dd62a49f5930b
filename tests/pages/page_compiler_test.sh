#!/usr/bin/env bash
# nocarrier-page-compile given sources it cannot use: one clear line for each, exit 1, no crash.
set -uo pipefail
compiler="$1"
art="$2"
work="$3"
# Three pages' sources, each under its own name: a directory, an empty file, no file at all.
failures=0
sources=("$art"/*.page)
directory="$(basename "${sources[3]}")" empty="$(basename "${sources[4]}")" missing="$(basename "${sources[5]}")"
rm -rf "$work/bad"
mkdir -p "$work/bad/$directory"
: > "$work/bad/$empty"
sources[3]="$work/bad/$directory"
sources[4]="$work/bad/$empty"
sources[5]="$work/bad/$missing"
"$compiler" "$work/store.cpp" "${sources[@]}" > /dev/null 2> "$work/err.txt"
code=$?
[[ $code -eq 1 ]] || { echo "FAIL: exit code $code, expected 1"; failures=1; }
for expected in "bad/$directory: is a directory" "bad/$empty:1:1: missing \[glyphs\]" "bad/$missing: cannot read"; do
  grep -q "$expected" "$work/err.txt" || { echo "FAIL: no line '$expected' in:"; cat "$work/err.txt"; failures=1; }
done
[[ $(wc -l < "$work/err.txt") -eq 3 ]] || { echo "FAIL: not one line per bad source"; failures=1; }
exit $failures
