#!/usr/bin/env bash
# The layer check over a small tree of its own: each case is one file with one include, and
# whether the check lets it pass.
# usage: layer_check_test.sh LAYER_CHECK
set -uo pipefail
check="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# file | included header | allowed
cases=(
  "app/main_menu.cpp|platform/console.h|yes"
  "app/main_menu.cpp|effects/transitions.h|yes"
  "app/main_menu.cpp|platform/host/launcher.h|no"
  "effects/palette.cpp|platform/machine/vga_dac.h|no"
  "effects/palette.cpp|app/main_menu.h|no"
  "pages/show_page.cpp|effects/palette.h|no"
  "pages/show_page.cpp|platform/attached_machine.h|no"
  "app/main.cpp|platform/host/launcher.h|yes"
  "app/main.cpp|platform/host/real_time_pacer.h|no"
  "platform/machine/machine.cpp|platform/machine/vga_card.h|yes"
  "platform/machine/machine.cpp|platform/console.h|no"
  "platform/machine/frame.h|platform/host/back_end.h|no"
  "platform/console.cpp|platform/attached_machine.h|yes"
  "platform/dos.cpp|platform/host/child_process.h|no"
  "platform/start.h|pages/page_store.h|no"
  "platform/host/window/window_back_end.cpp|platform/machine/host_port.h|yes"
  "platform/host/window/window_back_end.cpp|platform/machine/machine.h|no"
  "platform/host/headless_back_end.cpp|platform/hardware.h|no"
  "platform/host/dos_host.h|platform/host_link.h|yes"
  "platform/host/terminal/cell_grid.cpp|pages/page_store.h|no"
  "platform/host/launcher.cpp|platform/machine/machine.h|yes"
  "platform/host/launcher.cpp|platform/start.h|yes"
  "platform/host/web/page_launcher.cpp|platform/machine/machine.h|yes"
  "platform/host/web/page_display.cpp|platform/machine/machine.h|no"
  "platform/host/web/document_host.cpp|tools/comspec/editor_command.h|no"
  "tools/page_exporter/page_frame.h|platform/machine/frame.h|yes"
  "tools/page_exporter/page_frame.h|platform/machine/machine.h|no"
  "bench/terminal/terminal_output_bench.cpp|platform/machine/machine.h|no"
  "bench/machine/machine_bench.cpp|platform/machine/machine.h|yes"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file header allowed <<< "$entry"
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{app,effects,pages,platform,tools,bench} "$work/tree/$(dirname "$file")"
  printf '#include <cstdint>\n\n  #include "%s"  // a comment\n' "$header" > "$work/tree/$file"
  output="$("$check" "$work/tree" 2>&1)"
  code=$?
  if [[ $allowed == yes && $code -ne 0 ]]; then
    echo "FAIL: $file including $header was refused: $output"
    failures=$((failures + 1))
  elif [[ $allowed == no && ($code -eq 0 || $output != *"$file:3: includes \"$header\""*) ]]; then
    echo "FAIL: $file including $header passed (exit $code): $output"
    failures=$((failures + 1))
  fi
done

((failures == 0)) && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
