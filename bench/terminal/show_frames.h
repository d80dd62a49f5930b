#pragma once

// Frames the show makes, for the terminal benchmarks: a compiled page in mode 3's standard
// colours, and one frame of the raster bar behind a page whose colours are all black.

#include <cstdint>
#include <memory>

#include "pages/page_store.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {

inline std::unique_ptr<machine::Frame> PageFrame(pages::PageId page) {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  frame->attribute_blink_on = true;
  frame->text = pages::PageStore[page];
  return frame;
}

// Every text colour black, DAC 0 ramping up and down over 128 scanlines below scanline `top`.
inline void BarFrame(machine::Frame& frame, int top) {
  for (int colour = 0; colour < 16; ++colour)
    frame.dac[machine::DacIndexOfColour(frame.attributes, colour)] = {0, 0, 0};
  frame.dac_change_count = 0;
  for (int line = 0; line < 128; ++line) {
    const int level = line < 64 ? line : 127 - line;
    frame.dac_changes[static_cast<std::size_t>(frame.dac_change_count++)] = {
        static_cast<std::uint16_t>(top + 1 + line), 0, 0, {static_cast<std::uint8_t>(level), 0, 0}};
  }
  frame.dac_changes[static_cast<std::size_t>(frame.dac_change_count++)] = {
      static_cast<std::uint16_t>(top + 129), 0, 0, {0, 0, 0}};
}

}  // namespace platform::host::display::terminal
