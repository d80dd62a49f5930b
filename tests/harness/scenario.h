#pragma once

// One run of the whole program on a fresh free-running machine: keystrokes scheduled at virtual
// times, every published frame recorded, a virtual time limit as watchdog, and the exit code.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/machine/pacer.h"
#include "platform/machine/pc/machine.h"
#include "tests/harness/fake_host.h"
#include "tests/harness/frame_recorder.h"

namespace harness {

using platform::machine::Dots;
using platform::machine::Frame;

struct Outcome {
  bool ended = false;  // the program ended: its own exit, or a break
  int exit_code = -1;
  bool time_limit_reached = false;
  Dots end_time = 0;
};

class Scenario {
 public:
  enum class Recording { kEveryFrame, kNothing };
  explicit Scenario(Recording recording = Recording::kEveryFrame);

  // Keystrokes entering the keyboard at `at_ms` milliseconds of virtual time since the machine
  // started; keys at the same time keep their order. '\r' in a text is Enter.
  void Press(std::uint16_t keystroke, std::uint64_t at_ms);
  void Type(std::string_view text, std::uint64_t at_ms);
  void PressBreak(std::uint64_t at_ms);
  void PressPause(std::uint64_t at_ms);
  // Sees every published frame on the program's thread, before it is recorded.
  void OnEachFrame(std::function<void(const Frame&)> probe) { probe_.probe = std::move(probe); }

  // Runs app::ProgramMain until it ends or `limit_ms` of virtual time have passed.
  Outcome Run(std::uint64_t limit_ms);
  // For tests that call parts of the program themselves: their accesses go to this machine.
  void Attach();
  // The program's host from now on: `host` (which may pass on to host()) instead of the fake.
  void UseHost(platform::dos::HostLink& host) { host_link_ = &host; }

  platform::machine::pc::Machine& machine() { return machine_; }
  FakeHost& host() { return host_; }
  const std::vector<RecordedFrame>& frames() const { return recorder_.frames(); }

 private:
  struct ProbeSink final : platform::machine::FrameSink {
    void OnFrame(const Frame& frame) override {
      if (probe) probe(frame);
    }
    std::function<void(const Frame&)> probe;
  };

  platform::machine::FreeRunningPacer pacer_;
  platform::machine::pc::Machine machine_{pacer_};
  FakeHost host_{machine_};
  platform::dos::HostLink* host_link_ = &host_;
  ProbeSink probe_;
  harness::FrameRecorder recorder_;
};

}  // namespace harness
