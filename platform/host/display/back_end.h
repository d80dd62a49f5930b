#pragma once

// A display back end: shows the machine's published frames and feeds host keys into the
// machine's key controller, all through the machine's host port. The launcher runs the program
// on its own thread and the back end on the main thread (SDL wants the main thread).

#include "platform/host/child/child_runner.h"
#include "platform/host/display/host_controls.h"
#include "platform/machine/exit_codes.h"
#include "platform/machine/host_port.h"

namespace platform::host::display {

class BackEnd {
 public:
  virtual ~BackEnd() = default;
  // Takes over the display device (terminal modes, window). False, with a message on standard
  // error, when it cannot; nothing is left changed then.
  [[nodiscard]] virtual bool Open() = 0;
  // The command's exit code after Open failed: kUsageExitCode when this display cannot be had
  // here at all (no display for a window, no terminal that can show the screen),
  // kOutputFailedExitCode otherwise.
  virtual int OpenFailureExitCode() const { return machine::kOutputFailedExitCode; }
  // Main thread: presents each newer frame once, passes keys on, until the program has ended;
  // then presents the last frame and returns. Sleeps between frames (no spinning).
  virtual void Run(machine::HostPort& port) = 0;
  // Main thread, after Run, when the program ended by itself: keeps its last screen as long as
  // the display wants to (the window until a key or its close); nothing by default.
  // A halt asked for meanwhile (a signal) ends the hold.
  virtual void HoldLastScreen(machine::HostPort& /*port*/) {}
  // Gives the display device back, leaving the last screen where the platform leaves it (the
  // terminal keeps the final page above the prompt).
  virtual void Close() = 0;

  // Program thread, around a child program: the display is the child's until it is taken back
  // (the terminal leaves raw mode; the window stops passing keys on) ...
  virtual void HandDisplayToChild() {}
  // ... and the presentation's again, everything redrawn.
  virtual void TakeDisplayBack() {}
  // Program thread, between the two: the child `path` could not be started (`error` is the
  // errno value). A display the viewer looks at says why until they have seen it, since the
  // presentation's screen comes back at once; nothing by default.
  virtual void ShowChildFailure(const char* /*path*/, int /*error*/) {}
  // The runner of a display that shows the child itself; null when children run on the
  // terminal the command was started from.
  virtual child::ChildRunner* OwnChildRunner() { return nullptr; }

  // Before Run: where the host controls' keys go (null: nowhere, and never to the PC).
  void SetHostControls(HostControls* controls) { host_controls_ = controls; }

 protected:
  void Act(text::HostControl control) const {
    if (host_controls_ != nullptr) host_controls_->Act(control);
  }
  HostControls* host_controls() const { return host_controls_; }

 private:
  HostControls* host_controls_ = nullptr;
};

}  // namespace platform::host::display
