#pragma once

// The picture as an iTerm2 inline image (also shown by WezTerm): a PNG per frame, placed over
// the 80x25 cells from the cursor, stretched to them exactly.

#include <string>

#include "platform/host/pixels/image.h"

namespace platform::host::terminal::graphics {

void AppendInlineImage(const pixels::Image& image, int columns, int rows, std::string& out);

}  // namespace platform::host::terminal::graphics
