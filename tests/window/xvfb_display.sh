# Sourced by the window scripts: a scratch folder in $work and a private Xvfb display in
# $DISPLAY, both gone when the script exits, together with $nocarrier_pid if it was set.
work="$(mktemp -d)"
xvfb_pid="" nocarrier_pid=""
cleanup() {
  [[ -n "$nocarrier_pid" ]] && kill "$nocarrier_pid" 2> /dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# -noreset: the server would reset when its last client leaves, and a test that connects again
# at that moment (SDL quit, then started again) would find no display.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
