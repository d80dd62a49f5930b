#pragma once

// How the terminal display shows the screen: as text cells, or as the VGA picture through one of
// the image protocols terminals speak. `kAuto` asks the terminal what it can show.

namespace platform::host::run {

enum class GraphicsMode { kAuto, kCells, kKitty, kSixel, kIterm2 };

}  // namespace platform::host::run
