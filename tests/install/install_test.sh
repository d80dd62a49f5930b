#!/usr/bin/env bash
# nocarrier installed into a staging folder (DESTDIR) and run from elsewhere with a clean
# environment: the installed interpreter and documents are found, the page, the desktop entry,
# the AppStream data, the completions, the icons and the board's units and drop-in are sound. The build tree's program, run the
# same way, finds the build tree's interpreter and the source tree's documents.
set -uo pipefail
build="$1"
source_dir="$2"
version="$3"
artifacts="$4"
rm -rf "$artifacts"
mkdir -p "$artifacts/elsewhere" "$artifacts/no-documents"
artifacts="$(cd "$artifacts" && pwd -P)"
stage="$artifacts/stage"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$artifacts/install.log" 2>&1 ||
  { cat "$artifacts/install.log"; fail "cmake --install"; exit 1; }
installed="$stage/usr/bin/nocarrier"

# The editor stand-in records its working folder and its arguments.
editor="$artifacts/recording-editor"
printf '#!/bin/sh\n{ echo "cwd $(pwd -P)"; for a in "$@"; do echo "arg $a"; done; } > "$RECORD"\n' > "$editor"
chmod +x "$editor"

# Runs the command interpreter INTERPRETER from the unrelated folder on document CHOICE as the
# presentation does ("/C edit suxN.dat"), with nothing in the environment but PATH, the editor
# and EXTRA settings (name=value).
open_document() {  # interpreter, choice, extra settings...
  local interpreter="$1" choice="$2"
  shift 2
  rm -f "$artifacts/record"
  (cd "$artifacts/elsewhere" &&
    env -i PATH=/usr/bin:/bin EDITOR="$editor" RECORD="$artifacts/record" "$@" \
      "$interpreter" /C edit "sux$choice.dat" < /dev/null > "$artifacts/out.txt" 2> "$artifacts/err.txt")
  local code=$?
  [[ $code -eq 0 || -n "${expect_failure:-}" ]] ||
    fail "$interpreter, document $choice: exit code $code ($(head -c 300 "$artifacts/err.txt"))"
}
expect_opened() {  # what, file the editor got
  if [[ ! -f "$artifacts/record" ]]; then
    fail "$1: the editor did not run ($(head -c 300 "$artifacts/err.txt"))"
  elif ! grep -qx "arg $2" "$artifacts/record"; then
    fail "$1: the editor got $(grep '^arg' "$artifacts/record" | tr '\n' ' '), not $2"
  fi
}

interpreter="$stage/usr/libexec/nocarrier/nocarrier-comspec"
open_document "$interpreter" 1
expect_opened "installed" "$stage/usr/share/nocarrier/documents/sux1.dat"
grep -qx "cwd $artifacts/elsewhere" "$artifacts/record" 2> /dev/null || fail "installed: the editor ran in another folder"

cp "$source_dir/documents/sux2.dat" "$artifacts/elsewhere/"
open_document "$interpreter" 2
expect_opened "a copy in the working folder" "sux2.dat"
rm "$artifacts/elsewhere/sux2.dat"

open_document "$interpreter" 3 NOCARRIER_DOCUMENTS="$source_dir/documents"
expect_opened "NOCARRIER_DOCUMENTS" "$source_dir/documents/sux3.dat"

expect_failure=1 open_document "$interpreter" 4 NOCARRIER_DOCUMENTS="$artifacts/no-documents"
[[ -f "$artifacts/record" ]] && fail "missing document: the editor ran"
grep -q "cannot find the document sux4.dat" "$artifacts/err.txt" || fail "missing document: no message"

open_document "$build/tools/nocarrier-comspec" 4
expect_opened "build tree" "$source_dir/documents/sux4.dat"

# The installed program headless shows the installed document in its own viewer, and the build
# tree's the source tree's: their COMSPEC is not run.
for program in "$installed" "$build/app/nocarrier"; do
  rm -f "$artifacts/record" "$artifacts/viewer.cast"
  (cd "$artifacts/elsewhere" &&
    env -i PATH=/usr/bin:/bin COMSPEC="$editor" RECORD="$artifacts/record" "$program" --headless --key 17s=x \
      --key 21s=q --key 30s=1 --key 30.1s=Enter --to 40s --record "$artifacts/viewer.cast" < /dev/null > /dev/null 2>&1)
  grep -q "lines 1-23 of 101" "$artifacts/viewer.cast" 2> /dev/null || fail "$program: the document is not in the viewer"
  [[ -f "$artifacts/record" ]] && fail "$program: headless ran COMSPEC"
done

# --version: the project's version, with the commit in a checkout.
"$installed" --version > "$artifacts/version.txt"
grep -q "^nocarrier $version\b" "$artifacts/version.txt" || fail "--version: $(cat "$artifacts/version.txt")"
if git -C "$source_dir" rev-parse HEAD > /dev/null 2>&1; then
  commit="$(git -C "$source_dir" rev-parse --short=12 HEAD)"
  grep -q "(git $commit" "$artifacts/version.txt" || fail "--version names no commit $commit: $(cat "$artifacts/version.txt")"
fi

# The man page renders without warnings and names the folders of this prefix.
page="$stage/usr/share/man/man1/nocarrier.1.gz"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" > "$artifacts/page.txt" 2> "$artifacts/page-warnings.txt" || fail "man -l failed"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" > /dev/null 2>> "$artifacts/page-warnings.txt"
[[ -s "$artifacts/page-warnings.txt" ]] && fail "man page warnings: $(head -c 300 "$artifacts/page-warnings.txt")"
for heading in SYNOPSIS OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -q "^$heading" "$artifacts/page.txt" || fail "man page: no $heading"
done
grep -q "/usr/share/nocarrier/documents" "$artifacts/page.txt" || fail "man page: no installed documents folder"
grep -q "@" "$artifacts/page.txt" && fail "man page: a folder left unfilled: $(grep @ "$artifacts/page.txt")"

# Every option of --help is in the page and in each shell's completion, and the scripts parse.
options="$("$installed" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"
[[ -n "$options" ]] || fail "--help lists no options"
share="$stage/usr/share"
bash_completion="$share/bash-completion/completions/nocarrier"
zsh_completion="$share/zsh/vendor-completions/_nocarrier"
fish_completion="$share/fish/vendor_completions.d/nocarrier.fish"
bash -n "$bash_completion" || fail "bash completion does not parse"
zsh -n "$zsh_completion" || fail "zsh completion does not parse"
fish --no-execute "$fish_completion" || fail "fish completion does not parse"
for option in $options; do
  grep -q -- "$option" "$artifacts/page.txt" || fail "man page lacks $option"
  grep -q -- "$option\b" "$bash_completion" || fail "bash completion lacks $option"
  grep -q -- "$option\b" "$zsh_completion" || fail "zsh completion lacks $option"
  grep -q -- "-l ${option#--}\b" "$fish_completion" || fail "fish completion lacks $option"
done
# What bash and fish offer after a command line: an option from its start, a FILE value as
# file names, the values an option's text lists, nothing for other values.
touch "$artifacts/elsewhere/shot.png"
cases=(
  "nocarrier --scr|--screenshot-at"
  "nocarrier --speed 2 --w|--window"
  "nocarrier --screenshot-at 1s |shot.png"
  "nocarrier --screenshot-at |"
  "nocarrier --speed |"
  "nocarrier --graphics |auto cells kitty sixel iterm2"
  "nocarrier --graphics s|sixel"
  "nocarrier --graphics kitty --sp|--speed"
)
# Offered in any order: compared as sorted words.
sorted() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'; }
for case in "${cases[@]}"; do
  line="${case%%|*}" expected="$(sorted "${case#*|}")"
  read -ra words <<< "$line"
  [[ $line == *" " ]] && words+=("")
  got="$(cd "$artifacts/elsewhere" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _nocarrier; echo "${COMPREPLY[*]}"' \
    _ "$bash_completion" "${words[@]}")"
  got="$(sorted "$got")"
  [[ "$got" == "$expected" ]] || fail "bash completes '$line' as '$got', not '$expected'"
  got="$(sorted "$(cd "$artifacts/elsewhere" && fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$fish_completion" "$line" | cut -f1 | tr '\n' ' ')")"
  [[ "$got" == "$expected" ]] || fail "fish completes '$line' as '$got', not '$expected'"
done

# What an option does, as fish and zsh show it: its whole first phrase, joined across the lines
# of --help, without asides.
descriptions=(
  "--text|the show as lines of text on standard output"
  "--window|play in a pixel-exact window"
  "--graphics|how the terminal shows the screen"
  "--idle-limit|with --kiosk: hang up after TIME without a key"
)
for case in "${descriptions[@]}"; do
  option="${case%%|*}" expected="${case#*|}"
  got="$(fish --no-config -c 'source $argv[1]; complete -C "nocarrier $argv[2]"' "$fish_completion" "$option" |
    awk -F '\t' -v o="$option" '$1 == o { print $2 }')"
  [[ "$got" == "$expected" ]] || fail "fish describes $option as '$got', not '$expected'"
  grep -qF -- "'$option[${expected//:/\\:}]" "$zsh_completion" || fail "zsh does not describe $option as '$expected'"
done
grep -qF -- ":MODE:(auto cells kitty sixel iterm2)'" "$zsh_completion" || fail "zsh offers no values for --graphics"

# The desktop entry and the AppStream data.
desktop_files=("$share"/applications/*.desktop)
[[ ${#desktop_files[@]} -eq 1 && -f "${desktop_files[0]}" ]] || fail "not one desktop file"
desktop-file-validate "${desktop_files[0]}" || fail "desktop-file-validate"
grep -qx "Exec=nocarrier --window" "${desktop_files[0]}" || fail "desktop file: Exec"
grep -qx "Terminal=false" "${desktop_files[0]}" || fail "desktop file: Terminal"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml > "$artifacts/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$artifacts/appstream.txt")"

# The icon the desktop entry names, at each size, as a PNG of that size.
icon="$(sed -n 's/^Icon=//p' "${desktop_files[0]}")"
for size in 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
  if [[ ! -f "$png" ]]; then
    fail "no $size icon"
    continue
  fi
  header="$(od -An -tx1 -N 24 "$png" | tr -d ' \n')"
  [[ "${header:0:16}" == "89504e470d0a1a0a" ]] || fail "$size icon is not a PNG"
  [[ $((16#${header:32:8})) -eq $size && $((16#${header:40:8})) -eq $size ]] || fail "$size icon is not ${size}x$size"
done

[[ -f "$share/doc/nocarrier/copyright" ]] || fail "no copyright file"

# The board: the units name the installed program and pass systemd's own check, their sandbox
# scores as safe; the sshd drop-in passes sshd's; the account's shell runs only the show.
units="$stage/usr/lib/systemd/system"
service="$units/nocarrier-telnet@.service"
grep -q -- '--exec-login=/usr/bin/nocarrier --kiosk"' "$service" || fail "the service does not run the installed kiosk"
grep -q "@[A-Z_]*@" "$service" && fail "the service has a path left unfilled"
if command -v systemd-analyze > /dev/null; then
  systemd-analyze verify --man=no "$units/nocarrier-telnet.socket" "$service" > "$artifacts/verify.txt" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$artifacts/verify.txt")"
  systemd-analyze security --offline=yes "$service" > "$artifacts/security.txt" 2>&1
  exposure="$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$artifacts/security.txt")"
  [[ -n "$exposure" ]] && awk -v e="$exposure" 'BEGIN { exit !(e <= 1.0) }' ||
    fail "systemd-analyze security: exposure '$exposure', not at most 1.0 (SAFE)"
fi
drop_in="$share/nocarrier/board/nocarrier-show.conf"
grep -qx $'\tForceCommand /usr/bin/nocarrier --kiosk' "$drop_in" || fail "the drop-in does not force the installed kiosk"
if [[ -x /usr/sbin/sshd && $(id -u) -eq 0 ]]; then
  ssh-keygen -q -t ed25519 -N '' -f "$artifacts/host_key" < /dev/null
  printf 'HostKey %s\nInclude %s\nUsePAM yes\n' "$artifacts/host_key" "$drop_in" > "$artifacts/sshd_config"
  mkdir -p /run/sshd
  /usr/sbin/sshd -t -f "$artifacts/sshd_config" > "$artifacts/sshd.txt" 2>&1 || fail "sshd -t: $(cat "$artifacts/sshd.txt")"
  /usr/sbin/sshd -T -f "$artifacts/sshd_config" -C user=show,host=h,addr=127.0.0.1 > "$artifacts/sshd-show.txt"
  for setting in "forcecommand /usr/bin/nocarrier --kiosk" "disableforwarding yes" "permittty yes" "maxsessions 1"; do
    grep -qx "$setting" "$artifacts/sshd-show.txt" || fail "sshd for the caller: no '$setting'"
  done
  /usr/sbin/sshd -T -f "$artifacts/sshd_config" -C user=someone,host=h,addr=127.0.0.1 > "$artifacts/sshd-other.txt"
  grep -qx "forcecommand none" "$artifacts/sshd-other.txt" || fail "the drop-in reaches users other than show"
  grep -qx "permitemptypasswords no" "$artifacts/sshd-other.txt" || fail "empty passwords for users other than show"
fi
kiosk_shell="$stage/usr/libexec/nocarrier/nocarrier-kiosk-shell"
[[ -x "$kiosk_shell" ]] && grep -qx "exec /usr/bin/nocarrier --kiosk" "$kiosk_shell" || fail "the kiosk shell does not run the kiosk"

if ((failures)); then
  echo "$failures failure(s); files in $artifacts"
  exit 1
fi
echo "install: all checks passed"
