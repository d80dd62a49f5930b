#pragma once

// Brings the terminal's cell grid from one published frame to the next with only the work the
// change asks for: the 16 text colours are worked out once per span of scanlines between DAC
// changes instead of on every scanline, a row's half-cell means only where a span begins inside
// the row and only for the colours that changed there (rows inside one span share its keys), a
// row's cells only where its text or its colours changed, and in 256 colours each colour's
// nearest palette entry is searched once.
// The grid is the one ResolveScanlineColours and ResolveCells give.

#include <array>
#include <cstdint>

#include "platform/host/display/terminal/cell_grid.h"
#include "platform/host/display/terminal/colour_depth.h"
#include "platform/machine/frame.h"
#include "platform/machine/video_timing.h"

namespace platform::host::display::terminal {

class CellResolver {
 public:
  explicit CellResolver(ColourDepth depth) : depth_(depth) {}

  // Palette mode: a colour that is text colour c as it stands at the frame's first scanline
  // gets the key of palette entry c (kPaletteEntry | c); palette() gives the 16 entries' colours.
  void SetPaletteMode(bool on) {
    palette_mode_ = on;
    valid_ = false;
  }
  const std::array<picture::Rgb, 16>& palette() const { return spans_[0].colours; }

  // Brings grid() to `frame`; returns the rows whose cells may differ from before the call
  // (every row on the first call and after Invalidate).
  RowMask Resolve(const machine::Frame& frame);
  const CellGrid& grid() const { return grid_; }
  void Invalidate() { valid_ = false; }

 private:
  // Scanlines from `start` to the next span's start show the same 16 colours; `changed` has
  // bit c where colour c is not what it was in the span before.
  struct Span {
    int start;
    std::uint16_t changed;
    std::array<picture::Rgb, 16> colours;
  };

  void BuildSpans(const machine::Frame& frame);
  // The keys of the 16 colours over scanlines [first, first + count), starting the search for
  // spans at `span` (the last span that begins at or before `first`).
  void MeanKeys(int span, int first, int count, std::array<ColourKey, 16>& out);
  ColourKey Key(picture::Rgb colour, std::size_t text_colour);
  RowMask RowsThatBlink(const machine::Frame& frame) const;

  ColourDepth depth_;
  bool palette_mode_ = false;
  bool valid_ = false;
  CellGrid grid_{};

  std::array<Span, machine::kDisplayedScanlines> spans_{};
  int span_count_ = 0;

  // What the grid was resolved from.
  std::array<std::uint8_t, machine::kTextPageBytes> text_{};
  machine::AttributeRegisters attributes_{};
  std::uint8_t pel_mask_ = 0;
  bool attribute_blink_on_ = false;
  std::array<RowColours, machine::kTextRows> row_colours_{};
  AttributeColours attribute_colours_{};

  // Nearest palette entries found so far, by colour: a small direct-mapped table.
  static constexpr int kMemoBits = 10;
  std::array<std::uint32_t, 1 << kMemoBits> memo_colour_{};  // the packed colour + 1; 0 is empty
  std::array<ColourKey, 1 << kMemoBits> memo_key_{};
};

}  // namespace platform::host::display::terminal
