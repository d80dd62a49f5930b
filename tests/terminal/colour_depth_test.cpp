#include "platform/host/display/terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/frame.h"

namespace platform::host::display::terminal {
namespace {

picture::Rgb CubeOrGrey(int index) {
  constexpr std::uint8_t kLevels[] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
}

TEST(ColourDepthTest, NearestPaletteEntry) {
  struct Case {
    picture::Rgb colour;
    int index;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16},
      {{255, 255, 255}, 231},
      {{255, 0, 0}, 196},
      {{0xAA, 0, 0}, 124},
      {{0x55, 0x55, 0x55}, 240},
      {{128, 128, 128}, 244},
      {{0xAA, 0x55, 0}, 130},
      {{8, 8, 8}, 232},
      {{0x55, 0x55, 0xFF}, 63},
      // Dark reds and cyans that a plain RGB distance gives to the grey ramp.
      {{0x20, 0, 0}, 52},
      {{0x30, 0, 0}, 52},
      {{0, 0x30, 0x30}, 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPalette256(c.colour), c.index)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

// Every step of a fade to black of each VGA colour: a colour keeps its hue (its zero channels
// stay zero, black aside) and a grey stays grey, in 256 colours and in the 16 ANSI ones.
TEST(ColourDepthTest, AFadeKeepsEveryColoursHue) {
  constexpr int kAnsiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const machine::DacTable dac = machine::StandardTextModeDac();
  for (int colour : {1, 2, 3, 4, 5, 7, 8, 15}) {
    const machine::DacEntry entry = dac[static_cast<std::size_t>(colour == 8 ? 0x38 : colour == 15 ? 0x3F : colour)];
    for (int step = 0; step <= 127; ++step) {
      const auto level = [&](std::uint8_t full) {
        return picture::Level8(static_cast<std::uint8_t>(full * step / 127));
      };
      const picture::Rgb faded{level(entry.red), level(entry.green), level(entry.blue)};
      const picture::Rgb chosen = CubeOrGrey(NearestPalette256(faded));
      const bool black = chosen == picture::Rgb{0, 0, 0};
      SCOPED_TRACE("colour " + std::to_string(colour) + " step " + std::to_string(step));
      if (!black) {
        EXPECT_EQ(chosen.red == 0, faded.red == 0);
        EXPECT_EQ(chosen.green == 0, faded.green == 0);
        EXPECT_EQ(chosen.blue == 0, faded.blue == 0);
        if (faded.red == faded.green && faded.green == faded.blue) {
          EXPECT_TRUE(chosen.red == chosen.green && chosen.green == chosen.blue);
        }
      }
      const int ansi = NearestAnsi(faded);
      EXPECT_TRUE(ansi == 0 || ansi == kAnsiOfVga[colour] || ansi == kAnsiOfVga[colour] % 8 ||
                  (colour == 15 && (ansi == 7 || ansi == 8)) || (colour == 7 && ansi == 8))
          << "ANSI " << ansi;
    }
  }
}

TEST(ColourDepthTest, TheVgaColoursAreTheirAnsiColours) {
  constexpr int kAnsiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const machine::DacTable dac = machine::StandardTextModeDac();
  const machine::AttributeRegisters registers = machine::Mode3AttributeRegisters();
  for (int colour = 0; colour < 16; ++colour) {
    const picture::Rgb rgb = picture::ToRgb(dac[machine::DacIndexOfColour(registers, colour)]);
    EXPECT_EQ(NearestAnsi(rgb), kAnsiOfVga[colour]) << "colour " << colour;
  }
  // The raster bar's red band, dark to full.
  EXPECT_EQ(NearestAnsi({0x60, 0, 0}), 1);
  EXPECT_EQ(NearestAnsi({0xFF, 0, 0}), 9);
}

TEST(ColourDepthTest, MonochromeLevels) {
  struct Case {
    picture::Rgb colour;
    int level;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0},          {{0x10, 0, 0}, 0},       {{0x40, 0, 0}, 1},       {{0xAA, 0xAA, 0xAA}, 1},
      {{0x55, 0x55, 0x55}, 1}, {{0xFF, 0x55, 0x55}, 2}, {{0xFF, 0xFF, 0xFF}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonochromeLevel(c.colour), c.level)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

// Sets environment variables for one case and puts them back after.
class Environment {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    Apply(name, value);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
  }

 private:
  static void Apply(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(ColourDepthTest, DetectedFromTheEnvironmentAndTerminfo) {
  using S = std::optional<std::string>;
  struct Case {
    S no_color, colorterm, sty, term;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"1", "truecolor", {}, "xterm-256color", ColourDepth::kMonochrome},
      {"", "truecolor", {}, "xterm-256color", ColourDepth::kTrueColour},  // NO_COLOR empty: not asked
      {{}, "24bit", {}, "dumb", ColourDepth::kTrueColour},
      {{}, "truecolor", "1234.pts-0.host", "screen", ColourDepth::kAnsi16},  // inside GNU screen
      {{}, {}, {}, "xterm-256color", ColourDepth::kPalette256},
      {{}, {}, {}, "xterm", ColourDepth::kAnsi16},
      {{}, {}, "1234.pts-0.host", "xterm", ColourDepth::kAnsi16},
      {{}, {}, {}, "vt100", ColourDepth::kMonochrome},
      {{}, {}, {}, "no-such-terminal", ColourDepth::kPalette256},
  };
  for (const Case& c : cases) {
    Environment environment;
    environment.Set("NO_COLOR", c.no_color);
    environment.Set("COLORTERM", c.colorterm);
    environment.Set("STY", c.sty);
    environment.Set("TERM", c.term);
    EXPECT_EQ(DetectColourDepth(), c.depth)
        << "TERM=" << c.term.value_or("") << " COLORTERM=" << c.colorterm.value_or("")
        << " NO_COLOR=" << c.no_color.value_or("(unset)");
  }
}

}  // namespace
}  // namespace platform::host::display::terminal
