#pragma once

// A frame sink that calls a test's function with every frame; and the whole program run on
// `machine` with `host` from its start until `limit_ms` of virtual
// time or its end, whichever comes first: the exit code, or -1 at the limit.

#include <cstdint>
#include <functional>

#include "app/program_sequence.h"
#include "platform/dos/host_link.h"
#include "platform/dos/start.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"

namespace harness {

struct FrameProbe final : platform::machine::FrameSink {
  void OnFrame(const platform::machine::Frame& frame) override {
    if (on_frame) on_frame(frame);
  }
  std::function<void(const platform::machine::Frame&)> on_frame;
};

inline int RunProgramUntil(platform::machine::pc::Machine& machine, platform::dos::HostLink& host,
                           std::uint64_t limit_ms) {
  machine.SetVirtualTimeLimit(platform::machine::Milliseconds(limit_ms));
  platform::dos::AttachMachine(machine, host);
  try {
    app::ProgramMain();
  } catch (const platform::machine::ProgramTerminated& end) {
    return end.exit_code;
  } catch (const platform::machine::VirtualTimeLimitReached&) {
    return -1;
  }
  return 0;
}

}  // namespace harness
