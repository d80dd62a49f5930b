#pragma once

// A frame for the window's drawing tests: a shell's prompt in white on blue on text row 10 and
// its blinking underline cursor after it, as the card publishes it in mode 3.

#include <memory>

#include "platform/machine/attribute_registers.h"
#include "platform/machine/dac_table.h"
#include "platform/machine/frame.h"
#include "platform/machine/text_mode.h"

namespace platform::host::display::window {

inline constexpr int kPromptRow = 10;
inline constexpr int kPromptLength = 13;

inline std::unique_ptr<machine::Frame> PromptFrame() {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  const char prompt[] = "C:\\NOCARRIER>";
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    const int at = cell - kPromptRow * machine::kTextColumns;
    frame->text[static_cast<std::size_t>(cell * 2)] =
        at >= 0 && at < kPromptLength ? static_cast<std::uint8_t>(prompt[at]) : std::uint8_t{' '};
    frame->text[static_cast<std::size_t>(cell * 2 + 1)] = 0x1F;
  }
  frame->cursor_cell = static_cast<std::uint16_t>(machine::TextCell(kPromptLength, kPromptRow));
  frame->cursor_start = 14;
  frame->cursor_end = 15;
  frame->cursor_enabled = true;
  frame->cursor_blink_on = true;
  frame->attribute_blink_on = true;
  return frame;
}

}  // namespace platform::host::display::window
