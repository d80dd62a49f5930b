#pragma once

// Ending a child's process group as a dropped line ends a job, without leaving any of it
// running: an editor that ignores the hang-up (or a SIGTERM too) is not orphaned when the
// program that started it (the command interpreter) ends at once.

#include <sys/types.h>

#include <functional>

namespace platform::host::child {

// How long the group has after each signal before the next, harder one.
inline constexpr int kGroupEndGraceMilliseconds = 500;

// Sends `group` `signal` (SIGHUP or SIGTERM; 0 when the caller sent it already), then SIGTERM,
// then SIGKILL, each with SIGCONT so that a stopped member gets it, each next one only while a
// member is left after the grace. `reap` is called while waiting, for a caller that waits for
// its own child in the group (an unreaped member still counts). Returns once the group is gone
// or has been sent SIGKILL.
void EndProcessGroup(pid_t group, int signal, const std::function<void()>& reap = {});

}  // namespace platform::host::child
