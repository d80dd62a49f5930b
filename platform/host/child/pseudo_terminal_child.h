#pragma once

// A child program on a pseudo-terminal of its own: the terminal's slave side is its controlling
// terminal and standard input, output and error, in a new session, so that its Ctrl-C, job
// control and hang-up work as on any terminal; this process holds the master side and plays
// the terminal (the window draws the screen and types the keys).

#include <sys/types.h>

namespace platform::host::child {

class PseudoTerminalChild {
 public:
  PseudoTerminalChild() = default;
  // A child still running is hung up and waited for.
  ~PseudoTerminalChild();
  PseudoTerminalChild(const PseudoTerminalChild&) = delete;
  PseudoTerminalChild& operator=(const PseudoTerminalChild&) = delete;

  // Starts `path` with `arguments` (argv, null-terminated) and `environment` on a new terminal
  // of `rows` x `columns`, with every signal at its default action and none blocked. False when
  // no terminal could be had or the program could not be executed; errno says why.
  [[nodiscard]] bool Start(const char* path, char* const* arguments, char* const* environment, int rows, int columns);

  // The master side, non-blocking: reads give what the child wrote, writes are its input.
  // Reads fail with EIO once no process has the terminal open any more.
  int terminal() const { return master_; }

  // True once the child has ended (it is reaped then).
  bool Ended();

  // As when a line drops: the terminal closes, the child's session gets SIGHUP.
  void HangUp();
  // Waits for the child to end. After HangUp its whole process group is ended: what is left of
  // it after a short grace gets SIGTERM, and SIGKILL after another (EndProcessGroup).
  void Wait();

 private:
  void CloseTerminal();

  int master_ = -1;
  pid_t child_ = -1;
  bool hung_up_ = false;
};

}  // namespace platform::host::child
