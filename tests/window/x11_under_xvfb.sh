#!/usr/bin/env bash
# Runs the window's X11 tests (its sleep, its shared-memory pixels) on a private Xvfb display;
# skipped (77) without Xvfb.
# usage: x11_under_xvfb.sh X11_TESTS
set -euo pipefail
command -v Xvfb > /dev/null || { echo "skipped: Xvfb is not installed" >&2; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
"$1"
