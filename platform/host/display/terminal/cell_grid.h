#pragma once

// A published frame as the terminal can show it: one character and two colours per cell. Each
// text row is 16 scanlines; where a cell's glyph lets it (blank cells, the full block and the
// two half blocks) its upper and lower 8 scanlines get their own colour through a half-block
// character, so that per-scanline colour changes (the raster bar) show at half-cell height.

#include <array>
#include <cstdint>

#include "platform/host/display/terminal/colour_depth.h"
#include "platform/host/picture/scanline_colours.h"
#include "platform/host/text/code_page_437.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {

// One cell in 8 bytes: the grid is gone through row by row frame after frame, mostly from
// memory that other programs had while the show slept, so every byte of a cell counts. The glyph
// is its code page 437 byte (00h, which shows the same space, kept as 20h); the colours are
// keys (at most 25 bits: 24-bit colours and kPaletteEntry). All in one word, so that two cells
// are compared in a few instructions.
class TerminalCell {
 public:
  static constexpr ColourKey kKeyBits = (ColourKey{1} << 25) - 1;

  // A blank: no foreground, the background key 0.
  constexpr TerminalCell() = default;
  // A blank shows no foreground and a full block no background (`uses_...` false): the other
  // colour may be anything, which spares colour changes on the way.
  static constexpr TerminalCell Of(std::uint8_t code, ColourKey foreground, ColourKey background, bool uses_foreground,
                                   bool uses_background) {
    TerminalCell cell;
    cell.bits_ = std::uint64_t{foreground & kKeyBits} | std::uint64_t{background & kKeyBits} << kBackgroundShift |
                 std::uint64_t{code == 0x00 ? std::uint8_t{0x20} : code} << kCodeShift |
                 std::uint64_t{uses_foreground} << kUsesForegroundShift |
                 std::uint64_t{uses_background} << kUsesBackgroundShift;
    return cell;
  }

  // A blank or a full block whose upper and lower halves the colours split: the upper half block
  // (U+2580) in the two colours, which a terminal without that glyph shows in one colour rather
  // than as the page's own half block.
  static constexpr TerminalCell Halves(ColourKey upper, ColourKey lower) {
    TerminalCell cell = Of(0xDF, upper, lower, true, true);
    cell.bits_ |= std::uint64_t{1} << kHalvesShift;
    return cell;
  }

  constexpr ColourKey foreground() const { return static_cast<ColourKey>(bits_ & kKeyBits); }
  constexpr ColourKey background() const { return static_cast<ColourKey>(bits_ >> kBackgroundShift & kKeyBits); }
  constexpr std::uint8_t code() const { return static_cast<std::uint8_t>(bits_ >> kCodeShift); }
  constexpr bool uses_foreground() const { return (bits_ >> kUsesForegroundShift & 1) != 0; }
  constexpr bool uses_background() const { return (bits_ >> kUsesBackgroundShift & 1) != 0; }
  constexpr bool halves() const { return (bits_ >> kHalvesShift & 1) != 0; }
  char32_t glyph() const { return text::kCodePage437[code()]; }

  // The same glyph and uses, and the same colours where used.
  constexpr bool LooksLike(const TerminalCell& other) const {
    // All ones where a colour is used: 0 - 1.
    const std::uint64_t foreground_used = 0 - (bits_ >> kUsesForegroundShift & 1);
    const std::uint64_t background_used = 0 - (bits_ >> kUsesBackgroundShift & 1);
    const std::uint64_t looked_at =
        kGlyphAndUses | (foreground_used & kKeyBits) | (background_used & std::uint64_t{kKeyBits} << kBackgroundShift);
    return ((bits_ ^ other.bits_) & looked_at) == 0;
  }

 private:
  static constexpr int kBackgroundShift = 25;
  static constexpr int kCodeShift = 50;
  static constexpr int kUsesForegroundShift = 58;
  static constexpr int kUsesBackgroundShift = 59;
  static constexpr int kHalvesShift = 60;
  static constexpr std::uint64_t kGlyphAndUses = std::uint64_t{0x7FF} << kCodeShift;
  std::uint64_t bits_ = std::uint64_t{0x20} << kCodeShift | std::uint64_t{1} << kUsesBackgroundShift;
};
static_assert(sizeof(TerminalCell) == 8);

// Code page 437 bytes the writer makes cells of.
inline constexpr std::uint8_t kSpaceCode = 0x20;
inline constexpr std::uint8_t kUpperHalfCode = 0xDF;  // U+2580
inline constexpr std::uint8_t kLowerHalfCode = 0xDC;  // U+2584

using CellGrid = std::array<TerminalCell, machine::kTextColumns * machine::kTextRows>;

// A key with this bit names the terminal's palette entry of text colour (key & 15), which the
// writer sets to that colour (OSC 4), instead of a colour: a change of the 16 colours (a fade)
// is then 16 palette entries, not every coloured cell.
inline constexpr ColourKey kPaletteEntry = ColourKey{1} << 24;

// Text rows as bits: bit r for row r (0-24).
using RowMask = std::uint32_t;
inline constexpr RowMask kAllRows = (RowMask{1} << machine::kTextRows) - 1;

// Whether two frames show the same picture (the same cells, colours, DAC changes, blink phase
// and cursor): a frame that does is not resolved again. The frame number and time may differ.
bool ShowsSameScreen(const machine::Frame& a, const machine::Frame& b);

// `colours` must be the frame's resolved scanline colours.
void ResolveCells(const machine::Frame& frame, const picture::ScanlineColours& colours, ColourDepth depth,
                  CellGrid& out);

// A text row is 16 scanlines: the 8 of its upper half, the 8 of its lower half. The colour of a
// half is the mean over its scanlines, rounded: a colour edge inside a half shows as a colour
// between the two, so a band that moves by a scanline or two still moves on the screen, and a
// ramp keeps its steps. A whole cell takes the mean over its 16 scanlines.
inline constexpr int kHalfScanlines = machine::kCellScanlines / 2;

// The keys of the 16 text colours over one text row's upper half, lower half and whole height.
struct RowColours {
  std::array<ColourKey, 16> upper, lower, whole;
  bool operator==(const RowColours&) const = default;
};

// The colours of every attribute byte in `frame` (CellColoursOf), looked up once a frame instead
// of worked out for every cell.
using AttributeColours = std::array<picture::CellColours, 256>;
void AttributeColoursOf(const machine::Frame& frame, AttributeColours& out);

// The cells of text row `row` (0-24) of `frame`, in the row's colours; `attributes` must be the
// frame's.
void ResolveRowCells(const machine::Frame& frame, int row, const RowColours& colours,
                     const AttributeColours& attributes, CellGrid& out);

}  // namespace platform::host::display::terminal
