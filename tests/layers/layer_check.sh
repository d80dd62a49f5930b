#!/usr/bin/env bash
# Fails when a source file includes a header across a forbidden edge between the layers:
#
#   app → effects → pages → platform (console, DOS, hardware) → platform/machine
#   platform/host (back ends, launcher) beside the presentation, seeing the machine only
#   through its host port; tools and benchmarks beside the host.
#
# Only the project's own includes ("...") are checked, one file at a time.
# usage: layer_check.sh [SOURCE_DIR]
set -uo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root" || exit 2

# The program's own view of the PC; platform's internal links are for platform's files alone.
platform_internal='^platform/(attached_machine|console_start)\.h$'
presentation='^(app|effects|pages)/'
# The launchers build the Machine and start the program: the command's and the browser page's.
launchers='^platform/host/(launcher|web/page_launcher)\.cpp$'

violations=0
forbid() {  # forbid FILE:LINE HEADER REASON
  echo "$1: includes \"$2\": $3"
  violations=$((violations + 1))
}

check() {  # check FILE LINE HEADER
  local file=$1 at="$1:$2" header=$3
  if [[ $header =~ $platform_internal && ! $file =~ ^platform/[^/]+$ ]]; then
    forbid "$at" "$header" "platform's internal link, for platform's own files"
    return
  fi
  case "$file" in
    app/main.cpp)
      # The composition root: hands the program to the launcher, and nothing else.
      [[ $header == app/* || $header == platform/host/launcher.h ]] ||
        forbid "$at" "$header" "the composition root sees the app and the launcher only"
      ;;
    app/* | effects/* | pages/*)
      if [[ $header == platform/host/* || $header == platform/machine/* || $header == tools/* ]]; then
        forbid "$at" "$header" "the presentation sees the platform layer only, no host or machine"
      elif [[ $file == pages/* && $header =~ ^(effects|app)/ ]] || [[ $file == effects/* && $header == app/* ]]; then
        forbid "$at" "$header" "a lower layer includes a higher one (app → effects → pages)"
      fi
      ;;
    platform/machine/*)
      [[ $header == platform/machine/* ]] ||
        forbid "$at" "$header" "the machine includes nothing above it"
      ;;
    platform/host/*)
      if [[ $header == platform/machine/machine.h && ! $file =~ $launchers ]]; then
        forbid "$at" "$header" "the host sees the machine through host_port.h; only the launcher builds a Machine"
      elif [[ $header =~ $presentation || $header == tools/* ]]; then
        forbid "$at" "$header" "the host stands beside the presentation and the tools"
      elif [[ $header =~ ^platform/[^/]+$ && $header != platform/host_link.h &&
              ! ($file =~ $launchers && $header == platform/start.h) ]]; then
        forbid "$at" "$header" "the host gives the DOS layer its HostLink; only the launcher starts the program"
      fi
      ;;
    platform/*)
      [[ $header == platform/host/* || $header =~ $presentation || $header == tools/* ]] &&
        forbid "$at" "$header" "the platform layer knows no host, presentation or tools"
      ;;
    tools/* | bench/*)
      [[ $header == platform/machine/machine.h && $file != bench/machine/* ]] &&
        forbid "$at" "$header" "tools and benchmarks see the machine's frames and host port, not Machine"
      ;;
  esac
}

while IFS=: read -r file line text; do
  header="${text#*\"}"
  header="${header%%\"*}"
  check "$file" "$line" "$header"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
  app effects pages platform tools bench)
files=$(find app effects pages platform tools bench -name '*.h' -o -name '*.cpp' | wc -l)

if ((violations > 0)); then
  echo "$violations include(s) across a forbidden edge"
  exit 1
fi
echo "layers: no include across a forbidden edge in $files files"
