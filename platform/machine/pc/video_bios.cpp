#include "platform/machine/pc/video_bios.h"

#include <algorithm>

#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/bios_data_area.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/text_mode.h"

namespace platform::machine::pc {

namespace {

constexpr std::uint8_t kMode3 = 3;
constexpr std::uint16_t kMode3CursorShape = 0x0D0E;  // scanlines 13-14
constexpr std::uint8_t kBlankCharacter = 0x20;

}  // namespace

void VideoBios::SetMode3() {
  machine_.Call(kBiosCallCost, [this] {
    BiosDataArea& bda = machine_.bios_data_area();
    machine_.card().SetMode3();
    bda.set_byte(kBdaVideoMode, kMode3);
    bda.set_word(kBdaScreenColumns, kTextColumns);
    bda.set_word(kBdaCursorPosition, 0);
    bda.set_word(kBdaCursorShape, kMode3CursorShape);
  });
}

std::uint8_t VideoBios::VideoMode() {
  return machine_.Call(kBiosCallCost, [this] { return machine_.bios_data_area().byte(kBdaVideoMode); });
}

std::uint8_t VideoBios::ReadPaletteRegister(std::uint8_t index) {
  return machine_.Call(kBiosCallCost, [this, index] { return machine_.card().attribute_controller().palette(index); });
}

DacEntry VideoBios::ReadDacRegister(std::uint8_t index) {
  return machine_.Call(kBiosCallCost, [this, index] { return machine_.card().dac().entry(index); });
}

void VideoBios::SetCursorPosition(int column, int row) {
  machine_.Call(kBiosCallCost, [this, column, row] {
    BiosDataArea& bda = machine_.bios_data_area();
    bda.set_byte(kBdaCursorPosition, static_cast<std::uint8_t>(column));
    bda.set_byte(kBdaCursorPosition + 1, static_cast<std::uint8_t>(row));
    VgaCrtc& crtc = machine_.card().crtc();
    crtc.set_cursor_location(static_cast<std::uint16_t>(crtc.start_address() + TextCell(column, row)));
  });
}

void VideoBios::GetCursorPosition(int& column, int& row) {
  machine_.Call(kBiosCallCost, [&] {
    const BiosDataArea& bda = machine_.bios_data_area();
    column = bda.byte(kBdaCursorPosition);
    row = bda.byte(kBdaCursorPosition + 1);
  });
}

std::uint16_t VideoBios::ReadCharacterAndAttribute() {
  return machine_.Call(kBiosCallCost, [this] {
    const BiosDataArea& bda = machine_.bios_data_area();
    const int cell = TextCell(bda.byte(kBdaCursorPosition), bda.byte(kBdaCursorPosition + 1));
    const auto& memory = machine_.card().text_memory();
    return static_cast<std::uint16_t>(memory[AttributeOffset(cell)] << 8 | memory[CharacterOffset(cell)]);
  });
}

void VideoBios::ScrollUp(std::uint8_t blank_attribute) {
  machine_.Call(kBiosCallCost + kTextMemoryByteCost * kTextPageBytes, [this, blank_attribute] {
    auto& memory = machine_.card().text_memory();
    std::copy(memory.begin() + kTextRowBytes, memory.begin() + kTextPageBytes, memory.begin());
    for (std::size_t i = kTextPageBytes - kTextRowBytes; i < kTextPageBytes; i += 2) {
      memory[i] = kBlankCharacter;
      memory[i + 1] = blank_attribute;
    }
  });
}

}  // namespace platform::machine::pc
