#pragma once

// Whether two frames show the same picture, and where not: everything the renderer reads is
// compared (the frame number, its time and the beep count are not part of the picture). Lets a
// display skip presenting a frame that would change nothing, or redraw only the rows that change.

#include "platform/host/pixels/vga_renderer.h"
#include "platform/machine/frame.h"

namespace platform::host::pixels {

bool LooksTheSame(const machine::Frame& a, const machine::Frame& b);

// The band of picture rows outside which the two frames draw the same pixels: empty when they
// look the same. A scanline differs when its cells, its blink or cursor, the colours in effect
// at its start or the changes in the middle of it differ; the border rows above and below go
// with the colours at the start of the first and the end of the last displayed scanline. The
// registers that colour every cell, when they differ, make the whole picture differ.
ImageRows ChangedImageRows(const machine::Frame& a, const machine::Frame& b);

}  // namespace platform::host::pixels
