#!/usr/bin/env bash
# The layer check over a small tree of its own, with the build's real targets: each case is one
# file with one include, and whether the check lets it pass; then files in folders that are no
# target's.
# usage: layer_check_test.sh LAYER_CHECK TARGETS_FILE
set -uo pipefail
check="$(realpath "$1")"
targets="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# file | included header | allowed
cases=(
  "app/main_menu.cpp|platform/dos/console.h|yes"
  "app/main_menu.cpp|effects/transitions.h|yes"
  "app/main_menu.cpp|platform/host/run/launch.h|no"
  "app/main.cpp|platform/host/run/launch.h|yes"
  "app/main.cpp|tools/comspec/editor_command.h|no"
  "effects/palette.cpp|platform/machine/pc/vga_dac.h|no"
  "effects/palette.cpp|platform/machine/frame.h|no"
  "effects/palette.cpp|app/main_menu.h|no"
  "pages/show_page.cpp|effects/palette.h|no"
  "pages/show_page.cpp|platform/dos/attached_machine.h|yes"
  "platform/machine/pc/machine.cpp|platform/machine/pc/vga_card.h|yes"
  "platform/machine/pc/machine.cpp|platform/machine/frame.h|yes"
  "platform/machine/pc/machine.cpp|platform/dos/console.h|no"
  "platform/machine/frame.h|platform/machine/pc/machine.h|no"
  "platform/machine/frame.h|platform/host/display/back_end.h|no"
  "platform/dos/console.cpp|platform/dos/attached_machine.h|yes"
  "platform/dos/dos.cpp|platform/host/child/child_process.h|no"
  "platform/dos/start.h|pages/page_store.h|no"
  "platform/host/display/window/window_back_end.cpp|platform/machine/host_port.h|yes"
  "platform/host/display/window/window_back_end.cpp|platform/machine/pc/machine.h|no"
  "platform/host/display/headless/headless_back_end.cpp|platform/dos/hardware.h|no"
  "platform/host/display/terminal/cell_grid.cpp|pages/page_store.h|no"
  "platform/host/display/terminal/cell_grid.cpp|platform/host/record/recorder.h|no"
  "platform/host/text/key_actions.cpp|platform/host/picture/vga_renderer.h|no"
  "platform/host/command/dos_host.h|platform/dos/host_link.h|yes"
  "platform/host/command/launcher.cpp|platform/machine/pc/machine.h|yes"
  "tools/page_exporter/page_frame.h|platform/machine/frame.h|yes"
  "tools/page_exporter/page_frame.h|platform/machine/pc/machine.h|no"
  "bench/terminal/terminal_output_bench.cpp|platform/machine/pc/machine.h|no"
  "bench/machine/machine_bench.cpp|platform/machine/pc/machine.h|yes"
)

run_check() {  # run_check FILE CONTENT [HEADER]: the check over a tree of that file (and header)
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$1")"
  printf '%s' "$2" > "$work/tree/$1"
  if [[ -n "${3:-}" ]]; then  # the included header exists in the tree too, as in the real one
    mkdir -p "$work/tree/$(dirname "$3")"
    touch "$work/tree/$3"
  fi
  output="$(python3 "$check" "$targets" "$work/tree" 2>&1)"
  code=$?
}

for entry in "${cases[@]}"; do
  IFS='|' read -r file header allowed <<< "$entry"
  run_check "$file" "$(printf '#include <cstdint>\n\n  #include "%s"  // a comment\n' "$header")" "$header"
  if [[ $allowed == yes && $code -ne 0 ]]; then
    echo "FAIL: $file including $header was refused: $output"
    failures=$((failures + 1))
  elif [[ $allowed == no && ($code -eq 0 || $output != *"$file:3: includes \"$header\""*) ]]; then
    echo "FAIL: $file including $header passed (exit $code): $output"
    failures=$((failures + 1))
  fi
done

# A file loose in a folder that is no target's, and a new folder without a target of its own.
for file in platform/host/stray.cpp platform/host/newpart/newpart.h; do
  run_check "$file" "int x;"
  if [[ $code -eq 0 || $output != *"$(dirname "$file")/: C++ files in a folder without a target"* ]]; then
    echo "FAIL: $file in a folder without a target passed (exit $code): $output"
    failures=$((failures + 1))
  fi
done

((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
