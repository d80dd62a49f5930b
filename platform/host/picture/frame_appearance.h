#pragma once

// Whether two frames show the same picture, and where not: everything the renderer reads is
// compared (the frame number, its time and the beep count are not part of the picture). Lets a
// display skip presenting a frame that would change nothing, or redraw only the rows that change.

#include <array>

#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/frame.h"

namespace platform::host::picture {

bool LooksTheSame(const machine::Frame& a, const machine::Frame& b);

// The band of picture rows outside which the two frames draw the same pixels: empty when they
// look the same. A scanline differs when its cells, its blink or cursor, the colours it shows
// (its cells' backgrounds, the foregrounds of the glyphs with dots on it, and the border) as
// they are at its start, or the changes in the middle of it differ; the border rows above and
// below go with the border colour at the start of the first and the end of the last displayed
// scanline. The registers that colour every cell, when they differ, make the whole picture
// differ. Uses SharedVgaFont().
ImageRows ChangedImageRows(const machine::Frame& a, const machine::Frame& b);

// The changed rows as a few bands, top to bottom: a fade step changes only the colours some of
// the rows show. Changed rows fewer than kBandGap unchanged rows apart share a band (each band
// costs its drawing a fixed price); beyond kMaxBands the last band reaches on.
struct ImageBands {
  static constexpr int kMaxBands = 4;
  static constexpr int kBandGap = 16;
  std::array<ImageRows, kMaxBands> bands{};
  int count = 0;
  bool empty() const { return count == 0; }
  // The band from the first band's first row to the last band's end ({0, 0} when empty).
  ImageRows Bounds() const;
  static ImageBands Whole() { return {{ImageRows{}}, 1}; }
};
ImageBands ChangedImageBands(const machine::Frame& a, const machine::Frame& b);

}  // namespace platform::host::picture
