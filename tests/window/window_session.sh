# Sourced by the window scripts that walk the show with keys: skips (exit 77) when Xvfb, xdotool
# or import is missing, empties $artifacts of pictures, starts the private display
# (xvfb_display.sh), and gives the steps the scripts share. Wants $nocarrier, $check, $artifacts
# and $speed (how many times real time the virtual clock runs).
for tool in Xvfb xdotool import; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
echo "display $DISPLAY"

# What the introduction, the menu, the epilogue and the credits look like, from headless runs of
# the same keys on the virtual clock: $artifacts/NAME-reference.png.
shoot_references() {
  "$nocarrier" --headless --key 24s=Space --screenshot-at 34s "$artifacts/intro-reference.png"
  "$nocarrier" --headless --key 24s=Space --key 36s=Space --screenshot-at 46s "$artifacts/menu-reference.png"
  "$nocarrier" --headless --key 24s=Space --key 36s=Space --key 46s=6 --key 46.1s=Enter \
    --screenshot-at 53s "$artifacts/epilogue-reference.png"
  "$nocarrier" --headless --key 24s=Space --key 36s=Space --key 46s=6 --key 46.1s=Enter --key 53s=Space \
    --screenshot-at 60s "$artifacts/credits-reference.png"
}

# Sleeps for `seconds` of the presentation's virtual time.
after_virtual() { sleep "$(awk -v s="$1" -v speed="$speed" 'BEGIN { printf "%.3f", s / speed }')"; }
# Captures $window into FILE until the check accepts it: up to $tries tries (16 unless set),
# 0.25 s apart.
capture_until() {
  local file="$1"
  shift
  for _ in $(seq "${tries:-16}"); do
    import -window "$window" "$file"
    if "$check" "$@" > "$work/check.log" 2>&1; then
      cat "$work/check.log"
      return 0
    fi
    sleep 0.25
  done
  cat "$work/check.log" >&2
  return 1
}
# Waits up to 10 s for $nocarrier_pid to end; unless its exit code is 0, says so with its
# stderr and sets $failed.
expect_clean_exit() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$nocarrier_pid" 2> /dev/null || break
    sleep 0.1
  done
  wait "$nocarrier_pid" || status=$?
  nocarrier_pid=""
  if [[ "$status" -ne 0 ]]; then
    echo "nocarrier --window ended with exit code $status" >&2
    cat "$work/stderr" >&2
    failed=1
  fi
}
