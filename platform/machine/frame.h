#pragma once

// One finished display frame, as the card published it at its vertical display end:
// plain data for the back ends (terminal, window, recorder), no behaviour.

#include <array>
#include <cstdint>

#include "platform/machine/attribute_registers.h"
#include "platform/machine/clock.h"
#include "platform/machine/dac_table.h"
#include "platform/machine/text_mode.h"

namespace platform::machine {

inline constexpr std::uint64_t kCursorBlinkPeriodFrames = 16;     // 8 frames on, 8 off
inline constexpr std::uint64_t kAttributeBlinkPeriodFrames = 32;  // 16 frames shown, 16 hidden

// Room for far more than the program writes in one frame (128 for a raster bar frame, 16 for a
// fade step); further writes in the same frame still reach the next frame's start table.
inline constexpr int kMaxDacChangesPerFrame = 4096;

// A DAC entry that changed while the frame was displayed; it shows from pixel `x` of displayed
// scanline `scanline` on (x is 0 for a write made after display end of the line before).
struct DacChange {
  std::uint16_t scanline;
  std::uint16_t x;
  std::uint8_t index;
  DacEntry colour;
  bool operator==(const DacChange&) const = default;
};

// Everything a frame shows apart from its DAC changes, which the published frame keeps in a
// fixed array and a recorded one in a vector of their own length.
struct FrameState {
  std::uint64_t number = 0;  // frames since the machine started
  Dots start_time = 0;       // virtual time of displayed scanline 0

  std::array<std::uint8_t, kTextPageBytes> text{};  // the cells shown, character then attribute
  AttributeRegisters attributes{};
  std::uint8_t pel_mask = 0xFF;
  DacTable dac{};  // the DAC as displayed scanline 0 shows it
  bool dac_changes_overflowed = false;

  std::uint16_t cursor_cell = 0;    // cell index 0-1999 (row * 80 + column), may be off screen
  std::uint8_t cursor_start = 0;    // first scanline of the cursor in the cell
  std::uint8_t cursor_end = 0;      // last scanline
  bool cursor_enabled = false;      // on, and start <= end
  bool cursor_blink_on = false;     // the cursor's blink phase: drawn in this frame
  bool attribute_blink_on = false;  // blinking cells show their foreground in this frame

  std::uint32_t beep_count = 0;  // speaker beeps since the machine started
  bool program_ended = false;    // the last frame: the program has ended, the screen stays

  // Looks as the frame before it did (LooksAsBefore): nothing to draw, nothing to sound. For
  // waking a display and for pacing; a display that may have skipped frames compares with the
  // frame it last drew instead.
  bool unchanged = false;
};

struct Frame : FrameState {
  int dac_change_count = 0;
  std::array<DacChange, kMaxDacChangesPerFrame> dac_changes{};
};

// Copies a frame without the unused part of its change list.
void CopyFrame(const Frame& from, Frame& to);

// Whether some cell of the frame blinks: blinking is on and a cell with a visible glyph has
// attribute bit 7. Where none does, the attribute blink phase changes nothing on the screen.
bool SomethingBlinks(const FrameState& frame);

// Whether two frames show the same cells in the same colours: the same text, registers, DAC and
// DAC changes, and the same attribute blink phase where something blinks. The cursor is left to
// the caller, which may draw its own.
bool SameCellsAndColours(const Frame& a, const Frame& b);

// Whether `frame` shows and sounds what `before` did: the same cells and colours, cursor place
// and shape, beep count and end. The cursor's blink phase is left out (a terminal blinks its own
// cursor); where the cursor shows, it flips every 8 frames (CursorBlinkFlipped).
bool LooksAsBefore(const Frame& frame, const Frame& before);

// The cursor shows and its blink phase is not the one of the frame before.
constexpr bool CursorBlinkFlipped(const FrameState& frame) {
  return frame.cursor_enabled && frame.number % (kCursorBlinkPeriodFrames / 2) == 0;
}

}  // namespace platform::machine
