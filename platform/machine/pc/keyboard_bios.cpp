#include "platform/machine/pc/keyboard_bios.h"

#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/bios_data_area.h"
#include "platform/machine/pc/machine.h"

namespace platform::machine::pc {

bool KeyboardBios::KeyAvailable() { return machine_.KeyTest(); }

std::uint16_t KeyboardBios::ReadKey() {
  machine_.WaitForKeystroke();
  KeyboardBuffer& buffer = machine_.keyboard_buffer();
  return machine_.Call(kKeyTestCost, [&buffer] { return buffer.Take(); });
}

}  // namespace platform::machine::pc
