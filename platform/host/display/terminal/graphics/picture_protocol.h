#pragma once

// The ways the terminal display draws: text cells, or the VGA picture as kitty graphics, as
// sixels or as iTerm2 inline images.

namespace platform::host::display::terminal::graphics {

enum class PictureProtocol { kCells, kKitty, kSixel, kInlineImages };

}  // namespace platform::host::display::terminal::graphics
