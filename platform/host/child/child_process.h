#pragma once

// Runs a child program for the DOS layer: no shell, the program's environment, and the caller
// waits for it. The DOS host calls it once the terminal or window has been handed over.

namespace platform::host::child {

// `arguments` is argv (null-terminated, argv[0] = path), `environment` the child's "NAME=value"
// entries (null-terminated). Returns false, with errno saying why, if the program did not start. As a shell runs a job:
// the child has a process group of its own and the terminal's foreground while it runs, this
// process ignores SIGINT and SIGQUIT meanwhile, and when the child stops, this process stops
// with it and continues it when continued itself. When the child has ended, whatever it left in
// its process group is ended too (EndProcessGroup).
bool RunChildProcess(const char* path, char* const* arguments, char* const* environment);

// True while RunChildProcess waits for a child: an interrupt from the terminal is the child's.
bool ChildProcessRunning();

// Any thread: ends the running child's process group, all it started included, as a dropped
// line would: `signal` (SIGHUP or SIGTERM), then SIGTERM and SIGKILL while any of it is left
// after a short wait each (EndProcessGroup). Returns when it is gone; false when no child runs.
bool EndChildProcess(int signal);

// Any thread: stops the running child's process group as its suspend key would; the wait for
// the child then stops this process too, and continues the child when this process goes on.
// False when no child runs.
bool StopChildProcess();

}  // namespace platform::host::child
