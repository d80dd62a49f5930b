# Shared by the per-phase CPU benchmarks (sourced): the wall clock, a process's CPU time, and
# sleeping to a moment of the show. The caller sets `started` (from `now`) when the show starts
# and defines `measure KEY PHASE SECONDS`, which `phase_at` calls.

now() { date +%s.%N; }

# CPU nanoseconds of every thread of a process (%.0f: mawk's %d stops at 2^31, 2.1 s of CPU,
# past which every figure would read 0).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# Sleeps until AT seconds after the start of the show.
at() {
  sleep "$(awk -v s="$started" -v at="$1" -v now="$(now)" 'BEGIN { w = s + at - now; printf "%.3f", (w > 0 ? w : 0) }')"
}

# phase_at KEY FROM TO PHASE: waits for FROM, then measures the phase until TO.
phase_at() {
  at "$2"
  measure "$1" "$4" "$(awk -v a="$2" -v b="$3" 'BEGIN { print b - a }')"
}
