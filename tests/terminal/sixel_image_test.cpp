// The picture as sixels, decoded back by a small sixel reader.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/host/terminal/graphics/sixel_image.h"

namespace platform::host::terminal::graphics {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::map<int, std::array<int, 3>> registers;  // percentages
  std::vector<int> pixels;                      // register, -1 where nothing was drawn
  int registers_defined = 0;
};

Decoded DecodeSixel(const std::string& bytes) {
  Decoded image;
  std::size_t at = bytes.find('q');
  EXPECT_EQ(bytes.compare(0, 2, "\x1bP"), 0);
  EXPECT_EQ(bytes.compare(bytes.size() - 2, 2, "\x1b\\"), 0);
  const std::size_t end = bytes.size() - 2;
  ++at;
  auto number = [&] {
    int value = 0;
    while (at < end && std::isdigit(static_cast<unsigned char>(bytes[at]))) value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  int x = 0, band = 0, colour = 0;
  auto plot = [&](int bits, int count) {
    for (int i = 0; i < count; ++i, ++x) {
      for (int row = 0; row < 6; ++row) {
        if ((bits >> row & 1) == 0) continue;
        const int y = band * 6 + row;
        if (x >= image.width || y >= image.height) {
          ADD_FAILURE() << "pixel outside the image at " << x << "," << y;
          continue;
        }
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(y * image.width + x)], -1) << "drawn twice at " << x << "," << y;
        image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
      }
    }
  };
  while (at < end) {
    const char c = bytes[at++];
    if (c == '"') {
      number();
      ++at;
      number();
      ++at;
      image.width = number();
      ++at;
      image.height = number();
      image.pixels.assign(static_cast<std::size_t>(image.width * image.height), -1);
    } else if (c == '#') {
      colour = number();
      if (at < end && bytes[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2) << "RGB colours";
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++at;
          channel = number();
        }
        image.registers[colour] = rgb;
        ++image.registers_defined;
      }
    } else if (c == '!') {
      const int count = number();
      const char pattern = bytes[at++];
      plot(pattern - '?', count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      plot(c - '?', 1);
    } else {
      ADD_FAILURE() << "unexpected byte " << int{c};
    }
  }
  return image;
}

void Put(pixels::Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
}

// Every pixel drawn once, in a register that says its colour as exactly as percentages can.
void ExpectDecodesTo(const pixels::Image& image, const Decoded& decoded) {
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
  pixels::Image image;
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
  encoder.Append(image, out);
  const Decoded decoded = DecodeSixel(out);
  ExpectDecodesTo(image, decoded);
  EXPECT_EQ(decoded.registers_defined, 63 + 3);  // one register per colour, none twice
  // A scanline of one level goes as one run, not a pattern per column: without runs each band
  // would take a character per column for each of its six levels.
  EXPECT_NE(out.find("!50@"), std::string::npos);
  EXPECT_LT(out.size(), 83u * 50 / 2);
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
  pixels::Image image;
  image.width = 300;
  image.height = 7;
  image.rgb.assign(300 * 7 * 3, 0);
  for (int x = 0; x < 300; ++x) {
    for (int y = 0; y < 7; ++y) Put(image, x, y, static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(x / 256 * 40), 0);
  }
  SixelEncoder encoder;
  std::string out;
  encoder.Append(image, out);
  const Decoded decoded = DecodeSixel(out);
  EXPECT_EQ(decoded.registers_defined, kSixelRegisters);
  for (int x = 0; x < 300; ++x) {
    const int colour = decoded.pixels[static_cast<std::size_t>(x)];
    ASSERT_GE(colour, 0);
    const auto& rgb = decoded.registers.at(colour);
    EXPECT_NEAR(rgb[0], SixelPercent(static_cast<std::uint8_t>(x % 256)), 20) << x;
    EXPECT_EQ(decoded.pixels[static_cast<std::size_t>(6 * 300 + x)], colour);
  }
  // The second encoding starts its registers afresh.
  std::string again;
  encoder.Append(image, again);
  EXPECT_EQ(again, out);
}

}  // namespace
}  // namespace platform::host::terminal::graphics
