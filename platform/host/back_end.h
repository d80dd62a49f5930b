#pragma once

// A display back end: shows the machine's published frames and feeds host keys into the
// machine's key controller. The launcher runs the program on its own thread and the back end
// on the main thread (SDL wants the main thread), and the back end is the program's HostLink
// (terminal hand-over around child programs).

#include <atomic>

#include "platform/host_link.h"
#include "platform/machine/latest_frame_slot.h"
#include "platform/machine/machine.h"

namespace platform::host {

class RealTimePacer;

struct Session {
  machine::Machine& machine;
  machine::LatestFrameSlot& frames;
  RealTimePacer* pacer;                    // null when the machine runs free
  const std::atomic<bool>& program_ended;  // set (and notified) after the program's last frame
};

class BackEnd : public HostLink {
 public:
  // Takes over the display device (terminal modes, window). False, with a message on standard
  // error, when it cannot; nothing is left changed then.
  virtual bool Open() = 0;
  // Main thread: presents each newer frame once, passes keys on, until program_ended is set;
  // then presents the last frame and returns. Sleeps between frames (no spinning).
  virtual void Run(Session& session) = 0;
  // Gives the display device back, leaving the last screen where the platform leaves it (the
  // terminal keeps the final page above the prompt).
  virtual void Close() = 0;
};

}  // namespace platform::host
