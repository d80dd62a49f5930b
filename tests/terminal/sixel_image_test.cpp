// The picture as sixels, decoded back by a small sixel reader.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/sixel_image.h"
#include "tests/terminal/picture_reading.h"

namespace platform::host::display::terminal::graphics {
namespace {

// The image as the encoder takes it: colour numbers.
IndexedImage Indexed(const picture::Image& image) {
  ColourNumbers numbers;
  IndexedImage indexed;
  IndexColours(image, numbers, indexed);
  return indexed;
}

void Put(picture::Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
}

// Every pixel drawn once, in a register that says its colour as exactly as percentages can.
void ExpectDecodesTo(const picture::Image& image, const Decoded& decoded) {
  ASSERT_EQ(decoded.width, image.width);
  ASSERT_EQ(decoded.height, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int colour = decoded.pixels[static_cast<std::size_t>(y * image.width + x)];
      ASSERT_GE(colour, 0) << "not drawn at " << x << "," << y;
      const std::array<int, 3>& rgb = decoded.registers.at(colour);
      const std::uint8_t* want = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      for (int channel = 0; channel < 3; ++channel) {
        ASSERT_EQ(rgb[channel], SixelPercent(want[channel])) << x << "," << y << " channel " << channel;
      }
    }
  }
}

TEST(SixelImage, RasterBarLevelsComeBackExactlyWithRuns) {
  // A band of 63 red levels, one per scanline, across flat blue text-mode colours, in a size
  // that is no multiple of six rows.
  picture::Image image;
  image.width = 50;
  image.height = 83;
  image.rgb.assign(50 * 83 * 3, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (y >= 10 && y < 73) {
        const int level = y - 10 + 1;
        Put(image, x, y, static_cast<std::uint8_t>(level * 255 / 63), 0, 0);
      } else {
        Put(image, x, y, 0, 0, x % 10 < 5 ? 170 : 0);
      }
    }
  }
  Put(image, 49, 82, 255, 255, 255);  // a lone pixel in the last corner
  SixelEncoder encoder;
  std::string out;
  encoder.Append(Indexed(image), out);
  const Decoded decoded = DecodeSixel(out);
  ExpectDecodesTo(image, decoded);
  EXPECT_EQ(decoded.registers_defined, 63 + 3);  // one register per colour, none twice
  // A scanline of one level goes as one run, not a pattern per column: without runs each band
  // would take a character per column for each of its six levels.
  EXPECT_NE(out.find("!50@"), std::string::npos);
  EXPECT_LT(out.size(), 83u * 50 / 2);
}

TEST(SixelImage, AnOffsetLeavesTheRowsAboveAndColumnsLeftUndrawn) {
  // Offsets in whole bands, inside a band, across two bands, and none.
  struct Case {
    int left, top;
  };
  for (const Case c : {Case{0, 0}, Case{3, 8}, Case{5, 6}, Case{0, 11}, Case{12, 1}}) {
    picture::Image image;
    image.width = 7;
    image.height = 9;
    image.rgb.assign(7 * 9 * 3, 0);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x)
        Put(image, x, y, static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 25), 99);
    }
    SixelEncoder encoder;
    std::string out;
    encoder.Append(Indexed(image), out, c.left, c.top);
    const Decoded decoded = DecodeSixel(out);
    ASSERT_EQ(decoded.width, c.left + image.width) << c.left << "," << c.top;
    ASSERT_EQ(decoded.height, c.top + image.height) << c.left << "," << c.top;
    for (int y = 0; y < decoded.height; ++y) {
      for (int x = 0; x < decoded.width; ++x) {
        const int colour = decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)];
        if (x < c.left || y < c.top) {
          ASSERT_EQ(colour, -1) << "drawn at " << x << "," << y << " with offset " << c.left << "," << c.top;
          continue;
        }
        ASSERT_GE(colour, 0) << "not drawn at " << x << "," << y << " with offset " << c.left << "," << c.top;
        const std::array<int, 3>& rgb = decoded.registers.at(colour);
        EXPECT_EQ(rgb[0], SixelPercent(static_cast<std::uint8_t>((x - c.left) * 30))) << x << "," << y;
        EXPECT_EQ(rgb[1], SixelPercent(static_cast<std::uint8_t>((y - c.top) * 25))) << x << "," << y;
      }
    }
  }
}

TEST(SixelImage, LevelsToPercentagesAreDistinctForEverySixBitLevel) {
  // The DAC's 64 levels stay 64 colours through the percentages.
  std::array<bool, 101> seen{};
  for (int level = 0; level < 64; ++level) {
    const int percent = SixelPercent(static_cast<std::uint8_t>(level * 255 / 63));
    EXPECT_FALSE(seen[static_cast<std::size_t>(percent)]) << level;
    seen[static_cast<std::size_t>(percent)] = true;
  }
  EXPECT_EQ(SixelPercent(0), 0);
  EXPECT_EQ(SixelPercent(255), 100);
}

TEST(SixelImage, MoreColoursThanRegistersTakeTheNearest) {
  picture::Image image;
  image.width = 300;
  image.height = 7;
  image.rgb.assign(300 * 7 * 3, 0);
  for (int x = 0; x < 300; ++x) {
    for (int y = 0; y < 7; ++y)
      Put(image, x, y, static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(x / 256 * 40), 0);
  }
  SixelEncoder encoder;
  std::string out;
  encoder.Append(Indexed(image), out);
  const Decoded decoded = DecodeSixel(out);
  EXPECT_EQ(decoded.registers_defined, kSixelRegisters);
  for (int x = 0; x < 300; ++x) {
    const int colour = decoded.pixels[static_cast<std::size_t>(x)];
    ASSERT_GE(colour, 0);
    const auto& rgb = decoded.registers.at(colour);
    EXPECT_NEAR(rgb[0], SixelPercent(static_cast<std::uint8_t>(x % 256)), 20) << x;
    EXPECT_EQ(decoded.pixels[static_cast<std::size_t>(6 * 300 + x)], colour);
  }
  // The second encoding defines its registers afresh.
  std::string again;
  encoder.Append(Indexed(image), again);
  EXPECT_EQ(again, out);
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
