#pragma once

// The keyboard BIOS (INT 16h) services the program calls, working on the keyboard buffer in the
// BIOS data area: the key test leaves the keystroke waiting, the read waits for one. Each costs
// kKeyTestCost; the read tests for a keystroke until one waits (Machine::WaitForKeystroke), then
// takes it.

#include <cstdint>

namespace platform::machine::pc {

class Machine;

class KeyboardBios {
 public:
  explicit KeyboardBios(Machine& machine) : machine_(machine) {}

  bool KeyAvailable();      // AH = 01h: ZF clear when a keystroke waits
  std::uint16_t ReadKey();  // AH = 00h

 private:
  Machine& machine_;
};

}  // namespace platform::machine::pc
