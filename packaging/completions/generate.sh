#!/usr/bin/env bash
# Writes the bash, zsh and fish completions of nocarrier from its --help, so that an option
# added there is completed with no more work: each "  --name VALUE...  what it does" line is an
# option, its upper-case words the values it takes (FILE completes file names, and a value whose
# text ends in a list, "MODE  ...: auto, cells or kitty", completes from that list).
# usage: generate.sh NOCARRIER OUTPUT_DIR
set -euo pipefail
nocarrier="$1"
out="$2"
mkdir -p "$out"

# Each option as four fields apart by the unit separator (a tab would fold empty fields away):
# its name, its value words, the values it takes where its text lists them ("...: auto, cells
# or kitty"), and what it does. The text is the option's lines of --help joined, without its
# parenthesised asides, up to a ';', and up to a ':' that follows a phrase of its own (not
# "with --kiosk:").
options="$("$nocarrier" --help | awk '
  function flush(   plain, choices, short, head) {
    if (name == "") return
    plain = what
    while (gsub(/ *\([^()]*\)/, "", plain)) {}
    gsub(/  +/, " ", plain)
    choices = ""
    if (values != "" && values !~ / / && values != "FILE" &&
        match(plain, /: [a-z0-9-]+(, [a-z0-9-]+)*,? or [a-z0-9-]+$/)) {
      choices = substr(plain, RSTART + 2)
      gsub(/,? or |, /, " ", choices)
    }
    short = plain
    sub(/;.*/, "", short)
    if (match(short, /: /)) {
      head = substr(short, 1, RSTART - 1)
      if (split(head, words, " ") >= 3) short = head
    }
    sub(/[ ,.]+$/, "", short)
    printf "%s\037%s\037%s\037%s\n", name, values, choices, short
    name = ""
  }
  /^  --[a-z0-9-]+( |$)/ {
    flush()
    line = substr($0, 3)
    split(line, parts, /  +/)
    n = split(parts[1], words, " ")
    name = words[1]
    values = ""
    for (i = 2; i <= n; i++) values = values (i > 2 ? " " : "") words[i]
    what = parts[2]
    next
  }
  name != "" && /^                    +[^ ]/ { sub(/^ +/, ""); what = what " " $0; next }
  { flush() }
  END { flush() }')"
[[ -n "$options" ]] || { echo "generate.sh: no options in $nocarrier --help" >&2; exit 1; }

names=() counts=() files=() choices=()
while IFS=$'\037' read -r name values listed what; do
  read -ra value_words <<< "$values"
  names+=("$name")
  counts+=("${#value_words[@]}")
  choices+=("$listed")
  file_at=0
  for i in "${!value_words[@]}"; do [[ ${value_words[i]} == FILE ]] && file_at=$((i + 1)); done
  files+=("$file_at")
done <<< "$options"

{
  echo "# bash completion for nocarrier (generated from nocarrier --help)"
  echo "_nocarrier() {"
  echo "  local cur=\${COMP_WORDS[COMP_CWORD]}"
  echo "  local -A takes=(" "$(for i in "${!names[@]}"; do ((counts[i])) && printf '[%s]=%s ' "${names[i]}" "${counts[i]}"; done)" ")"
  echo "  local -A file_at=(" "$(for i in "${!names[@]}"; do ((files[i])) && printf '[%s]=%s ' "${names[i]}" "${files[i]}"; done)" ")"
  echo "  local -A choices=(" "$(for i in "${!names[@]}"; do [[ -n ${choices[i]} ]] && printf "[%s]='%s' " "${names[i]}" "${choices[i]}"; done)" ")"
  cat << 'BASH'
  # The option whose values are being typed, and how many of them are there already.
  local i option="" given=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ -n $option ]] && ((given < ${takes[$option]})); then
      given=$((given + 1))
    elif [[ -n ${takes[${COMP_WORDS[i]}]:-} ]]; then
      option=${COMP_WORDS[i]} given=0
    else
      option=""
    fi
  done
  COMPREPLY=()
  if [[ -n $option ]] && ((given < ${takes[$option]})); then
    if ((${file_at[$option]:-0} == given + 1)); then
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    elif [[ -n ${choices[$option]:-} ]]; then
      mapfile -t COMPREPLY < <(compgen -W "${choices[$option]}" -- "$cur")
    fi
    return
  fi
BASH
  echo "  mapfile -t COMPREPLY < <(compgen -W '${names[*]}' -- \"\$cur\")"
  echo "}"
  echo "complete -F _nocarrier nocarrier"
} > "$out/nocarrier.bash"

zsh_quote() { sed -e "s/'/'\\\\''/g" -e 's/[]:[]/\\&/g' <<< "$1"; }
{
  echo "#compdef nocarrier"
  echo "# zsh completion for nocarrier (generated from nocarrier --help)"
  echo "_arguments \\"
  while IFS=$'\037' read -r name values listed what; do
    argument="'"
    [[ $name == --help || $name == --version ]] && argument="'(- *)"
    argument+="$name[$(zsh_quote "$what")]"
    for value in $values; do
      if [[ $value == FILE ]]; then
        argument+=":$value:_files"
      elif [[ -n $listed ]]; then
        argument+=":$(zsh_quote "$value"):($listed)"
      else
        argument+=":$(zsh_quote "$value"): "
      fi
    done
    echo "  $argument' \\"
  done <<< "$options"
  echo "  '-h[show this help]'"
} > "$out/_nocarrier"

{
  echo "# fish completion for nocarrier (generated from nocarrier --help)"
  echo "complete -c nocarrier -f"
  while IFS=$'\037' read -r name values listed what; do
    what="${what//\'/\\\'}"
    read -ra value_words <<< "$values"
    takes=""
    ((${#value_words[@]})) && takes=" -x"
    [[ -n $listed ]] && takes+=" -a '$listed'"
    echo "complete -c nocarrier -l ${name#--}$takes -d '$what'"
    # A FILE that is not the option's first value: complete files where it stands.
    for i in "${!value_words[@]}"; do
      ((i > 0)) && [[ ${value_words[i]} == FILE ]] &&
        echo "complete -c nocarrier -n 'set -l w (commandline -opc); test (count \$w) -ge $((i + 2)); and test \"\$w[-$((i + 1))]\" = $name' -F"
    done
    [[ ${value_words[0]:-} == FILE ]] && echo "complete -c nocarrier -l ${name#--} -r -F"
  done <<< "$options"
  echo "complete -c nocarrier -s h -d 'show this help'"
} > "$out/nocarrier.fish"
