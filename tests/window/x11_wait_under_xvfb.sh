#!/usr/bin/env bash
# Runs the X11 wait's tests on a private Xvfb display; skipped (77) without Xvfb.
# usage: x11_wait_under_xvfb.sh X11_WAIT_TESTS
set -euo pipefail
command -v Xvfb > /dev/null || { echo "skipped: Xvfb is not installed" >&2; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
"$1"
