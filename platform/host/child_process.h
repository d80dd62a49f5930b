#pragma once

// Runs a child program for the DOS layer: no shell, the program's own environment, and the
// caller waits for it. Back ends call it from their RunChild once the terminal or window has
// been handed over.

namespace platform::host {

// `arguments` is argv (null-terminated, argv[0] = path). Returns false if the program did not
// start. While the child runs, this process ignores SIGINT and SIGQUIT (the child's keys are
// the child's), as a shell does.
bool RunChildProcess(const char* path, char* const* arguments);

// True while RunChildProcess waits for a child: an interrupt from the terminal is the child's.
bool ChildProcessRunning();

}  // namespace platform::host
