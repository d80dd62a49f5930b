#pragma once

// The colours a frame shows on each displayed scanline: the 16 text colours through the
// attribute map and the pel mask, and the border (overscan) colour, each as 8-bit RGB, taking
// every DAC change the frame recorded from the scanline it shows on. Shared by the back ends.

#include <array>
#include <cstdint>

#include "platform/machine/frame.h"
#include "platform/machine/video_timing.h"

namespace platform::host::picture {

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// A 6-bit DAC level as the 8-bit level a modern display shows, by bit replication: the six bits
// and then their top two, so 0-63 spread over 0-255 with 63 at full (within 1 of c * 255 / 63).
// The one mapping of the host: terminal, window, screenshots and the child's screen.
constexpr std::uint8_t Level8(std::uint8_t level6) {
  return static_cast<std::uint8_t>((level6 & 63) << 2 | (level6 & 63) >> 4);
}
constexpr Rgb ToRgb(machine::DacEntry entry) { return {Level8(entry.red), Level8(entry.green), Level8(entry.blue)}; }

struct ScanlineColours {
  std::array<std::array<Rgb, 16>, machine::kDisplayedScanlines> text;  // [scanline][colour]
  std::array<Rgb, machine::kDisplayedScanlines> border;
};

// The text colours of a cell with `attribute` in this frame. With blinking on in the mode
// control register, bit 7 blinks (the foreground is hidden in the off phase) and the background
// has 8 colours; with it off, bit 7 brightens the background.
struct CellColours {
  std::uint8_t foreground;  // the cell's own, also while hidden (the cursor shows in it)
  std::uint8_t background;
  bool hidden;  // blinked off: the glyph shows in the background colour
};
constexpr CellColours CellColoursOf(const machine::Frame& frame, std::uint8_t attribute) {
  const auto foreground = static_cast<std::uint8_t>(attribute & 0x0F);
  if ((frame.attributes.mode_control & machine::kModeControlBlink) == 0) {
    return {foreground, static_cast<std::uint8_t>(attribute >> 4), false};
  }
  return {foreground, static_cast<std::uint8_t>((attribute >> 4) & 0x07),
          (attribute & 0x80) != 0 && !frame.attribute_blink_on};
}

// The colours in effect from the first pixel of each scanline. (A change made in the middle of
// a displayed scanline shows on it from its pixel on; the program makes its changes in the
// blanking, and a back end that draws whole scanlines takes them from the next one.)
void ResolveScanlineColours(const machine::Frame& frame, ScanlineColours& out);

}  // namespace platform::host::picture
