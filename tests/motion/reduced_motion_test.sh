#!/usr/bin/env bash
# nocarrier --reduce-motion, headless: the title's fade (15.5 s, 16 s) and the raster bar (18 s,
# 18.3 s) show as the title on its still colours; without the switch each pair differs. A
# recording made with the switch is filtered the same way.
# Usage: reduced_motion_test.sh NOCARRIER ARTIFACTS_DIR
set -uo pipefail
nocarrier="$1"
artifacts="$2"
rm -rf "$artifacts"
mkdir -p "$artifacts"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

shots() {  # DIRECTORY [OPTION]
  mkdir -p "$1"
  "$nocarrier" --headless ${2:+"$2"} --screenshot-at 15.05s "$1/title.png" --screenshot-at 15.5s "$1/fade1.png" \
    --screenshot-at 16s "$1/fade2.png" --screenshot-at 18s "$1/bar1.png" --screenshot-at 18.3s "$1/bar2.png" ||
    fail "screenshots ${2:-without the switch}: exit code $?"
}
shots "$artifacts/moving"
shots "$artifacts/still" --reduce-motion

for pair in "fade1 fade2" "bar1 bar2"; do
  read -r a b <<< "$pair"
  cmp -s "$artifacts/still/$a.png" "$artifacts/still/$b.png" || fail "with --reduce-motion $a and $b differ"
  cmp -s "$artifacts/moving/$a.png" "$artifacts/moving/$b.png" && fail "without the switch $a and $b are the same"
  # Settled: the title as it stood before its fade began.
  cmp -s "$artifacts/still/$a.png" "$artifacts/still/title.png" || fail "with --reduce-motion $a is not the still title"
done

# The bar as a recording: one picture of the title with the switch, the moving band without.
# (The last event of a cast is its closing reset.)
events() { echo $(($(tail -n +2 "$1" | grep -c '"o"') - 1)); }
"$nocarrier" --reduce-motion --record "$artifacts/still.cast" --from 15.5s --to 19s || fail "recording with the switch"
"$nocarrier" --record "$artifacts/moving.cast" --from 15.5s --to 19s || fail "recording without the switch"
[[ $(events "$artifacts/still.cast") -eq 1 ]] || fail "with --reduce-motion the cast has $(events "$artifacts/still.cast") pictures"
[[ $(events "$artifacts/moving.cast") -gt 100 ]] || fail "without the switch the cast has $(events "$artifacts/moving.cast") pictures"

((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
