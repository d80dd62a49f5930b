#include "platform/machine/pc/keyboard_bios.h"

#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/bios_data_area.h"
#include "platform/machine/pc/machine.h"

namespace platform::machine::pc {

bool KeyboardBios::KeyAvailable() {
  KeyboardBuffer& buffer = machine_.keyboard_buffer();
  // What a test finds changes only when a key enters or the program takes one.
  return machine_.Poll(
             PollRun::Source::kKeyTest, kKeyTestCost, [&buffer] { return static_cast<std::uint8_t>(!buffer.Empty()); },
             [] { return Machine::kNoChange; }) != 0;
}

std::uint16_t KeyboardBios::ReadKey() {
  while (!KeyAvailable()) {
  }
  KeyboardBuffer& buffer = machine_.keyboard_buffer();
  return machine_.Call(kKeyTestCost, [&buffer] { return buffer.Take(); });
}

}  // namespace platform::machine::pc
