#pragma once

// The running machine as a host sees it: the published frames, the key controller, the halt
// line, the pacer's controls and the program's end. Back ends, the signal thread and every
// other host part reach the machine only through this.

#include "platform/machine/halt_request.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/latest_frame_slot.h"
#include "platform/machine/pacer_control.h"
#include "platform/machine/program_end.h"
#include "platform/machine/program_terminated.h"

namespace platform::machine {

struct HostPort {
  LatestFrameSlot& frames;  // the newest published frame (triple buffer)
  KeyController& keys;      // host keys into the machine's keyboard
  HaltRequest& halt;
  PacerControl* pacer;  // null when the machine runs free
  const ProgramEnd& program_end;

  // Any thread: halts the program and wakes its thread if the pacer has it asleep. Every halt a
  // host asks for goes through here.
  void RequestHalt(int exit_code) const {
    halt.Request(exit_code);
    if (pacer != nullptr) pacer->Interrupt();
  }
};

}  // namespace platform::machine
