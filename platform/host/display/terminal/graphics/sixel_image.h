#pragma once

// The picture as sixels: every colour number of the picture one colour register, bands of six
// rows, and runs of one column pattern run-length encoded.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/indexed_image.h"

namespace platform::host::display::terminal::graphics {

// Terminals keep at least this many colour registers, as many as a picture has colours.
inline constexpr int kSixelRegisters = kMaxColours;

// The percentage (0-100) a sixel colour gives for an 8-bit level: the terminal's level from it
// is the nearest to the one asked for that a percentage can say.
int SixelPercent(std::uint8_t level);

class SixelEncoder {
 public:
  // Appends `image` as one sixel image (a DCS string) to `out`, its top left corner `left`
  // pixels right of and `top` pixels below the sixel image's, over which nothing is drawn.
  void Append(const IndexedImage& image, std::string& out, int left = 0, int top = 0);

 private:
  static constexpr std::uint16_t kAbsent = 0xFFFF;
  std::array<std::uint16_t, kMaxColours> slot_of_{};      // per register, its slot in the band
  std::array<std::uint8_t, kMaxColours> band_colours_{};  // the registers in the band, by slot
  std::vector<std::uint8_t> patterns_;                    // per slot, the band's column patterns
};

}  // namespace platform::host::display::terminal::graphics
