#pragma once

// Hand-built frames for the terminal tests: mode 3 registers and the standard DAC, a page
// filled with one character and attribute.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/text/code_page_437.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {

inline std::unique_ptr<machine::Frame> MakeFrame(std::uint8_t character = ' ', std::uint8_t attribute = 0x07) {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  frame->attribute_blink_on = true;
  for (int cell = 0; cell < machine::kTextColumns * machine::kTextRows; ++cell) {
    frame->text[static_cast<std::size_t>(cell * 2)] = character;
    frame->text[static_cast<std::size_t>(cell * 2 + 1)] = attribute;
  }
  return frame;
}

inline void SetCell(machine::Frame& frame, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const auto cell = static_cast<std::size_t>(row * machine::kTextColumns + column);
  frame.text[cell * 2] = character;
  frame.text[cell * 2 + 1] = attribute;
}

inline void AddDacChange(machine::Frame& frame, int scanline, std::uint8_t index, machine::DacEntry colour) {
  frame.dac_changes[static_cast<std::size_t>(frame.dac_change_count++)] = {static_cast<std::uint16_t>(scanline), 0,
                                                                           index, colour};
}

// The characters a terminal would print from `bytes`: escape sequences (CSI and the two-byte
// ones) and the carriage returns and line feeds that the writer moves the cursor with removed,
// UTF-8 decoded. Other control bytes are kept, so a test sees them (and a test that counts the
// characters sees a page byte that became a CR or LF).
inline std::u32string PrintedText(const std::string& bytes) {
  std::u32string printed;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() &&
             (static_cast<unsigned char>(bytes[i]) < 0x40 || static_cast<unsigned char>(bytes[i]) > 0x7E))
        ++i;
      ++i;
      continue;
    }
    if (byte == 0x1B) {
      i += 2;
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      ++i;
      continue;
    }
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < bytes.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    printed.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return printed;
}

}  // namespace platform::host::display::terminal
