#include "platform/host/terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::host::terminal {
namespace {

TEST(ColourDepthTest, NearestPaletteEntry) {
  struct Case {
    Rgb colour;
    int index;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231},    {{255, 0, 0}, 196},
      {{0xAA, 0, 0}, 124},    {{0x55, 0x55, 0x55}, 240}, {{128, 128, 128}, 244},
      {{0xAA, 0x55, 0}, 130}, {{8, 8, 8}, 232},          {{0x55, 0x55, 0xFF}, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPalette256(c.colour), c.index)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

TEST(ColourDepthTest, ColortermDecidesFirst) {
  const char* old_colorterm = std::getenv("COLORTERM");
  const std::string saved = old_colorterm ? old_colorterm : "";
  const char* old_term = std::getenv("TERM");
  const std::string saved_term = old_term ? old_term : "";
  setenv("TERM", "dumb", 1);
  setenv("COLORTERM", "truecolor", 1);
  EXPECT_EQ(DetectColourDepth(), ColourDepth::kTrueColour);
  setenv("COLORTERM", "24bit", 1);
  EXPECT_EQ(DetectColourDepth(), ColourDepth::kTrueColour);
  unsetenv("COLORTERM");
  EXPECT_EQ(DetectColourDepth(), ColourDepth::kPalette256);
  if (old_colorterm) setenv("COLORTERM", saved.c_str(), 1);
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");
}

}  // namespace
}  // namespace platform::host::terminal
