#pragma once

// A started program on a fresh free-running machine, with a host that records child programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/start.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"
#include "tests/harness/fake_host.h"

namespace platform::dos {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.SetVirtualTimeLimit(machine::Milliseconds(600'000));
    AttachMachine(pc, host);
    dos::StartProgram();
  }

  // The text of row `row` (1-based) from column `column` on, `length` characters.
  std::string ScreenText(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      text +=
          static_cast<char>(pc.card().text_memory()[static_cast<std::size_t>(((row - 1) * 80 + column - 1 + i) * 2)]);
    }
    return text;
  }
  std::uint8_t AttributeAt(int column, int row) {
    return pc.card().text_memory()[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
  }
  // Keys typed from `at_ms` on (or from now, if that has passed), 10 ms apart, after every key
  // pressed before: a quick typist, never faster than the keyboard buffer is read.
  void Press(std::uint16_t keystroke, std::uint64_t at_ms = 0) {
    const machine::Dots due = std::max({machine::Milliseconds(at_ms), pc.now(), next_key_due});
    pc.keys().Press(keystroke, due);
    next_key_due = due + machine::Milliseconds(10);
  }
  void Type(const char* text, std::uint64_t at_ms = 0) {
    for (; *text; ++text) Press(machine::KeystrokeForCharacter(static_cast<std::uint8_t>(*text)), at_ms);
  }
  // Runs `body` as the program would, returning the exit code it ended with, or -1 if it returned.
  template <typename Body>
  int RunToEnd(Body body) {
    try {
      body();
    } catch (const machine::ProgramTerminated& end) {
      return end.exit_code;
    }
    return -1;
  }

  machine::FreeRunningPacer pacer;
  machine::pc::Machine pc{pacer};
  harness::FakeHost host{pc};
  machine::Dots next_key_due = 0;
};

}  // namespace platform::dos
