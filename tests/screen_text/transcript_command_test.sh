#!/usr/bin/env bash
# nocarrier --demo --record show.txt: a UTF-8 transcript with NO CARRIER, the introduction's
# text and the credits' names in that order, each entry with its time; a cut with --from.
# Usage: transcript_command_test.sh NOCARRIER ARTIFACTS_DIR
set -uo pipefail
export LC_ALL=C.UTF-8
nocarrier="$1"
artifacts="$2"
rm -rf "$artifacts"
mkdir -p "$artifacts"
cd "$artifacts" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$nocarrier" --demo --record show.txt || fail "exit code $?"
iconv -f UTF-8 -t UTF-8 show.txt > /dev/null || fail "not UTF-8"
grep -q ' $' show.txt && fail "a line with trailing blanks"
line_of() { grep -n -m1 -- "$1" show.txt | cut -d: -f1; }
carrier=$(line_of '^\[00:1[45]\.[0-9]\] NO CARRIER$')
welcome=$(line_of '^ *Welcome, caller\.$')
names=$(line_of 'Nestor Vago, who never got in$')
[[ -n "$carrier" && -n "$welcome" && -n "$names" ]] || fail "missing: NO CARRIER at ${carrier:-?}, the introduction at ${welcome:-?}, the credits at ${names:-?}"
[[ -n "$carrier" && -n "$welcome" && -n "$names" ]] && ((carrier < welcome && welcome < names)) ||
  fail "out of order: NO CARRIER $carrier, introduction $welcome, credits $names"
# Every entry begins with its time; a page's rows follow its time on a line of its own.
[[ $(grep -c '^\[[0-9][0-9]*:[0-5][0-9]\.[0-9]\]' show.txt) -gt 30 ]] || fail "too few timed entries"
# --from: the times count from there, and what came before is not in it.
"$nocarrier" --demo --record tour.txt --from 40s --to 50s || fail "exit code $? with --from"
grep -q "NO CARRIER" tour.txt && fail "the cut holds the tour's login end, after --to"
head -1 tour.txt | grep -qx '\[00:00\.[0-9]\]' || fail "the cut does not start with the tour's first page: $(head -1 tour.txt)"
grep -q '^\[00:06\.[0-9]\] Enter your handle' tour.txt || fail "the tour's login not at its time in the cut"
((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
