#pragma once

// Runs a child program for the DOS layer: no shell, the program's environment, and the caller
// waits for it. The DOS host calls it once the terminal or window has been handed over.

namespace platform::host {

// `arguments` is argv (null-terminated, argv[0] = path), `environment` the child's "NAME=value"
// entries (null-terminated). Returns false if the program did not start. While the child runs,
// this process ignores SIGINT and SIGQUIT (the child's keys are the child's), as a shell does.
bool RunChildProcess(const char* path, char* const* arguments, char* const* environment);

// True while RunChildProcess waits for a child: an interrupt from the terminal is the child's.
bool ChildProcessRunning();

}  // namespace platform::host
