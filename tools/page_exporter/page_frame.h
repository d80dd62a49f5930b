#pragma once

// A page as a display frame of a VGA in its standard 80x25 colour text state: the attribute
// registers and DAC that the BIOS sets for the mode, blinking cells in their shown phase, no
// cursor. What the window draws for a page that ShowPage has just put up.

#include "pages/page_image.h"
#include "platform/machine/frame.h"

namespace tools::page_exporter {

void BuildPageFrame(const pages::PageImage& page, platform::machine::Frame& frame);

}  // namespace tools::page_exporter
