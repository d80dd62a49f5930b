#include "platform/dos/hardware.h"

#include "platform/dos/attached_machine.h"
#include "platform/machine/pc/bios_data_area.h"
#include "platform/machine/pc/vga_dac.h"
#include "platform/machine/video_timing.h"

namespace platform::dos {

void WriteTextBuffer(const std::uint8_t* image) {
  AttachedMachine().WriteTextMemory(0, image, machine::kTextPageBytes);
}

std::uint8_t ReadPaletteRegister(std::uint8_t index) {
  return AttachedMachine().video_bios().ReadPaletteRegister(index);
}

void ReadDacRegister(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  const machine::DacEntry entry = AttachedMachine().video_bios().ReadDacRegister(index);
  red = entry.red;
  green = entry.green;
  blue = entry.blue;
}

void WriteDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  AttachedMachine().WriteDacEntry(index, red, green, blue);
}

std::uint8_t WaitInputStatus(std::uint8_t mask, std::uint8_t value) {
  return AttachedMachine().WaitInputStatus(mask, value);
}
void WaitInputStatusRises(std::uint8_t mask, std::uint16_t count) {
  AttachedMachine().WaitInputStatusRises(mask, count);
}

void MaskInterrupts() { AttachedMachine().SetInterruptFlag(false); }
void UnmaskInterrupts() { AttachedMachine().SetInterruptFlag(true); }

bool KeyBufferNotEmpty() {
  machine::pc::Machine& pc = AttachedMachine();
  const std::uint16_t head = pc.ReadBiosWord(machine::pc::kBdaKeyboardHead);
  const std::uint16_t tail = pc.ReadBiosWord(machine::pc::kBdaKeyboardTail);
  return head != tail;
}

void DiscardKeyBuffer() {
  machine::pc::Machine& pc = AttachedMachine();
  pc.WriteBiosWord(machine::pc::kBdaKeyboardHead, pc.ReadBiosWord(machine::pc::kBdaKeyboardTail));
}

}  // namespace platform::dos
