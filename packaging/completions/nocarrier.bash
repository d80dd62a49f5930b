# bash completion for nocarrier
_nocarrier() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local before=""
  ((COMP_CWORD >= 2)) && before=${COMP_WORDS[COMP_CWORD - 2]}
  COMPREPLY=()
  # --screenshot-at TIME FILE: the file is a PNG to write.
  if [[ $before == --screenshot-at ]]; then
    compopt -o filenames 2> /dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi
  case $prev in
    --speed | --key | --stop-at | --screenshot-at) return ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W '--window --headless --speed --key --screenshot-at --stop-at --help --version' -- "$cur")
}
complete -F _nocarrier nocarrier
