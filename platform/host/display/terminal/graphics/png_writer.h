#pragma once

// A picture of colour numbers as a PNG with a palette, made with zlib: one byte a pixel, each
// row either as it is or, where it repeats the row above, as the zeros of the "up" filter, and
// deflated for runs, which is what a text-mode picture is made of. The buffers and the deflate
// state are kept from one picture to the next.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/host/display/terminal/graphics/indexed_image.h"

namespace platform::host::display::terminal::graphics {

class PngWriter {
 public:
  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The PNG of `image` (valid until the next call); empty where zlib fails.
  const std::vector<std::uint8_t>& Encode(const IndexedImage& image);

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> png_;
};

}  // namespace platform::host::display::terminal::graphics
