#pragma once

// Runs a child program for the DOS layer and waits for it. The plain runner starts it on the
// terminal the command was started from; a display that shows the child itself (the window,
// on a pseudo-terminal of its own) has its own runner.

namespace platform::host::child {

class ChildRunner {
 public:
  virtual ~ChildRunner() = default;
  // `arguments` is argv (null-terminated, argv[0] = path), `environment` the child's
  // "NAME=value" entries (null-terminated). False if the program did not start.
  virtual bool Run(const char* path, char* const* arguments, char* const* environment) = 0;
};

}  // namespace platform::host::child
