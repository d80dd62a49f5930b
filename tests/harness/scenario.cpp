#include "tests/harness/scenario.h"

#include "app/program_sequence.h"
#include "platform/dos/start.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/program_terminated.h"

namespace harness {

using platform::machine::Milliseconds;

Scenario::Scenario(Recording recording)
    : recorder_(recording == Recording::kNothing ? FrameRecorder::Filter([](const Frame&) { return false; })
                                                 : FrameRecorder::Filter()) {
  machine_.AddFrameSink(probe_);
  machine_.AddFrameSink(recorder_);
}

void Scenario::Press(std::uint16_t keystroke, std::uint64_t at_ms) {
  machine_.keys().Press(keystroke, Milliseconds(at_ms));
}

void Scenario::Type(std::string_view text, std::uint64_t at_ms) {
  for (const char character : text) {
    Press(character == '\r' ? platform::machine::kKeyEnter
                            : platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(character)),
          at_ms);
  }
}

void Scenario::PressBreak(std::uint64_t at_ms) { machine_.keys().PressBreak(Milliseconds(at_ms)); }

void Scenario::PressPause(std::uint64_t at_ms) { machine_.keys().PressPause(Milliseconds(at_ms)); }

void Scenario::Attach() { platform::dos::AttachMachine(machine_, *host_link_); }

Outcome Scenario::Run(std::uint64_t limit_ms) {
  Outcome outcome;
  machine_.SetVirtualTimeLimit(Milliseconds(limit_ms));
  Attach();
  try {
    app::ProgramMain();
  } catch (const platform::machine::ProgramTerminated& terminated) {
    outcome.ended = true;
    outcome.exit_code = terminated.exit_code;
  } catch (const platform::machine::VirtualTimeLimitReached&) {
    outcome.time_limit_reached = true;
  }
  outcome.end_time = machine_.now();
  return outcome;
}

}  // namespace harness
