// Pictures of colour numbers as PNGs, read back by libpng.

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/display/terminal/graphics/png_writer.h"
#include "tests/terminal/picture_reading.h"

namespace platform::host::display::terminal::graphics {
namespace {

// `width` x `height` pixels whose colour number `number(x, y)` says, in a palette of `colours`.
template <typename Number>
IndexedImage Make(int width, int height, int colours, Number number) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < colours; ++i) image.colours.push_back(static_cast<std::uint32_t>(i * 0x010305 + 0x20) & 0xFFFFFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(number(x, y)));
  }
  return image;
}

std::vector<std::uint8_t> Rgb(const IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t number : image.pixels) {
    const std::uint32_t colour = image.colours[number];
    rgb.push_back(static_cast<std::uint8_t>(colour >> 16));
    rgb.push_back(static_cast<std::uint8_t>(colour >> 8));
    rgb.push_back(static_cast<std::uint8_t>(colour));
  }
  return rgb;
}

TEST(PngWriter, ReadsBackAsTheExactPixels) {
  std::uint32_t state = 99;
  const auto noise = [&](int, int) {
    state = state * 1103515245 + 12345;
    return state >> 16 & 0xFF;
  };
  const IndexedImage cases[] = {
      Make(1, 1, 1, [](int, int) { return 0; }),
      // Bands of a colour a row, each row twice (the repeated ones go as zeros).
      Make(720, 140, 70, [](int x, int y) { return x % 90 < 10 ? 0 : 1 + y / 2 % 69; }),
      // Every colour number, no two rows alike: more data than one deflate block.
      Make(333, 257, 256, noise),
  };
  PngWriter writer;
  for (const IndexedImage& image : cases) {
    const picture::Image read = ReadPng(writer.Encode(image));
    EXPECT_EQ(read.width, image.width);
    EXPECT_EQ(read.height, image.height);
    EXPECT_EQ(read.rgb, Rgb(image)) << image.width << "x" << image.height;
  }
}

TEST(PngWriter, RepeatedRowsCostAlmostNothing) {
  PngWriter writer;
  const auto row_colour = [](int x, int y) { return (x / 3 + y) % 200; };
  const std::size_t once = writer.Encode(Make(600, 10, 200, row_colour)).size();
  const std::size_t repeated =
      writer.Encode(Make(600, 100, 200, [&](int x, int y) { return row_colour(x, y / 10); })).size();
  EXPECT_LT(repeated, once + once / 4);
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
