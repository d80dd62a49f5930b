#pragma once

// An 8-bit RGB picture: 3 bytes per pixel, rows from the top, no padding.

#include <cstdint>
#include <vector>

namespace platform::host::picture {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

}  // namespace platform::host::picture
