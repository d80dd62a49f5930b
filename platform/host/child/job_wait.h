#pragma once

// Waiting for a child program as a shell waits for a job: a child that stops takes this process
// with it, so that whoever waits for us sees the stop and can continue us both.

#include <sys/types.h>

namespace platform::host::child {

// Waits until `child` ends and returns its wait status (-1 when it cannot be waited for). When
// the child stops (its terminal's suspend key, or a stop it sent itself), this process stops
// too, and once continued it continues the child. `group` is the child's own process group (0:
// the child is in ours); `terminal` is a terminal whose foreground the child's group has while
// it runs and ours while we are stopped (-1: none).
int WaitForJob(pid_t child, pid_t group, int terminal);

// Makes `group` the foreground process group of `terminal` (-1: does nothing), from the
// background too.
void GiveTerminalTo(int terminal, pid_t group);

}  // namespace platform::host::child
