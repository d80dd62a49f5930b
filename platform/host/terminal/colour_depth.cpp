#include "platform/host/terminal/colour_depth.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::host::terminal {

namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int NearestCubeStep(int level) {
  int best = 0;
  for (int step = 1; step < 6; ++step) {
    if (std::abs(kCubeLevels[static_cast<std::size_t>(step)] - level) <
        std::abs(kCubeLevels[static_cast<std::size_t>(best)] - level)) {
      best = step;
    }
  }
  return best;
}

int SquaredDistance(Rgb colour, int red, int green, int blue) {
  const int dr = colour.red - red, dg = colour.green - green, db = colour.blue - blue;
  return dr * dr + dg * dg + db * db;
}

bool TerminfoAnnouncesTrueColour() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return false;
  char rgb[] = "RGB";
  char tc[] = "Tc";
  const bool announced = tigetflag(rgb) == 1 || tigetflag(tc) == 1;
  del_curterm(cur_term);
  return announced;
}

}  // namespace

ColourDepth DetectColourDepth() {
  if (const char* colorterm = std::getenv("COLORTERM")) {
    if (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0) {
      return ColourDepth::kTrueColour;
    }
  }
  return TerminfoAnnouncesTrueColour() ? ColourDepth::kTrueColour : ColourDepth::kPalette256;
}

std::uint8_t NearestPalette256(Rgb colour) {
  const int r = NearestCubeStep(colour.red), g = NearestCubeStep(colour.green), b = NearestCubeStep(colour.blue);
  const int cube_index = 16 + 36 * r + 6 * g + b;
  const int cube_distance =
      SquaredDistance(colour, kCubeLevels[static_cast<std::size_t>(r)], kCubeLevels[static_cast<std::size_t>(g)],
                      kCubeLevels[static_cast<std::size_t>(b)]);
  // Grey ramp: 8, 18, ..., 238.
  const int mean = (colour.red + colour.green + colour.blue) / 3;
  const int grey_step = mean < 8 ? 0 : (mean > 238 ? 23 : (mean - 8 + 5) / 10);
  const int grey_level = 8 + 10 * grey_step;
  const int grey_distance = SquaredDistance(colour, grey_level, grey_level, grey_level);
  return static_cast<std::uint8_t>(grey_distance < cube_distance ? 232 + grey_step : cube_index);
}

}  // namespace platform::host::terminal
