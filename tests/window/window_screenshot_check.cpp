// Checks screenshots of the nocarrier window for the end-to-end test:
//   window_screenshot_check band WINDOW.png
//     the border columns show the title's raster bar: one run of pure red rows whose levels
//     rise through every 6-bit level 1-63 and fall again, black above and below
//   window_screenshot_check same WINDOW.png REFERENCE.png
//     the window shows the picture of REFERENCE.png (a --screenshot-at PNG) scaled to the
//     window, sampled at the centre of every picture pixel; a few pixels may differ (blink)
//   window_screenshot_check row-colour WINDOW.png ROW RRGGBB
//     most of text row ROW (1-25) is in the colour RRGGBB (a bar drawn in reverse video)
// Exit code 0 when the check holds, 1 with the reason on standard error otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/screenshot_picture.h"

namespace {

using tests::harness::Load;
using tests::harness::Picture;

// The picture is 736x416 (720x400 and an 8-pixel border) shown at a 4:3 shape.
constexpr int kPictureWidth = 736;
constexpr int kPictureHeight = 416;
constexpr int kBorder = 8;

int Level8(int level6) { return level6 << 2 | level6 >> 4; }

bool CheckBandColumn(const Picture& window, int x) {
  int first_lit = -1, last_lit = -1;
  std::set<int> levels;
  int peak_row = -1;
  for (int y = 0; y < window.height; ++y) {
    const unsigned char* p = window.at(x, y);
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
    if (p[1] != 0 || p[2] != 0) {
      std::fprintf(stderr, "band: column %d row %d is %d,%d,%d, not pure red\n", x, y, p[0], p[1], p[2]);
      return false;
    }
    if (last_lit >= 0 && y != last_lit + 1) {
      std::fprintf(stderr, "band: column %d has black rows inside the band (rows %d-%d)\n", x, last_lit, y);
      return false;
    }
    if (first_lit < 0) first_lit = y;
    last_lit = y;
    levels.insert(p[0]);
    if (p[0] == 255 && peak_row < 0) peak_row = y;
  }
  if (first_lit < 0) {
    std::fprintf(stderr, "band: column %d shows no band\n", x);
    return false;
  }
  std::set<int> expected;
  for (int v = 1; v <= 63; ++v) expected.insert(Level8(v));
  if (levels != expected) {
    std::fprintf(stderr, "band: column %d shows %zu red levels, not the 63 levels of the DAC\n", x, levels.size());
    return false;
  }
  // Rising to the peak, falling after it.
  for (int y = first_lit + 1; y <= last_lit; ++y) {
    const int previous = window.at(x, y - 1)[0], level = window.at(x, y)[0];
    if (y <= peak_row ? level < previous : level > previous) {
      std::fprintf(stderr, "band: column %d row %d breaks the ramp (%d after %d)\n", x, y, level, previous);
      return false;
    }
  }
  // 126 lit scanlines, each 1.35 window rows at 1:1.
  const double lit_scanlines = (last_lit - first_lit + 1) * static_cast<double>(kPictureHeight) / window.height;
  if (lit_scanlines < 124 || lit_scanlines > 128) {
    std::fprintf(stderr, "band: column %d lit over %.1f scanlines, not 126\n", x, lit_scanlines);
    return false;
  }
  std::printf("band: column %d rows %d-%d, 63 levels\n", x, first_lit, last_lit);
  return true;
}

bool CheckBand(const Picture& window) {
  const int left = kBorder / 2 * window.width / kPictureWidth;
  const int right = window.width - 1 - left;
  return CheckBandColumn(window, left) && CheckBandColumn(window, right);
}

bool CheckSame(const Picture& window, const Picture& reference) {
  if (reference.width != kPictureWidth || reference.height != kPictureHeight) {
    std::fprintf(stderr, "same: the reference is %dx%d, not a screenshot\n", reference.width, reference.height);
    return false;
  }
  long compared = 0, differing = 0, lit = 0;
  for (int y = 0; y < kPictureHeight; ++y) {
    const int wy = static_cast<int>((y + 0.5) * window.height / kPictureHeight);
    for (int x = 0; x < kPictureWidth; ++x) {
      const int wx = static_cast<int>((x + 0.5) * window.width / kPictureWidth);
      const unsigned char* expected = reference.at(x, y);
      ++compared;
      if (expected[0] | expected[1] | expected[2]) ++lit;
      if (std::memcmp(expected, window.at(wx, wy), 3) != 0) ++differing;
    }
  }
  std::printf("same: %ld of %ld pixels differ, %ld lit\n", differing, compared, lit);
  if (lit < compared / 500) {  // two lines of a message light 0.7 %, the credits 5 %
    std::fprintf(stderr, "same: the reference is nearly black\n");
    return false;
  }
  // A few pixels may differ, and never a large part of what the reference lights: a black
  // window is not the same as a sparse message.
  return differing * 100 <= compared && differing * 4 <= lit;
}

bool CheckRowColour(const Picture& window, int row, const std::string& hex) {
  const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
  const unsigned char wanted[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                   static_cast<unsigned char>(rgb)};
  constexpr int kCellHeight = 16;
  long compared = 0, matching = 0;
  for (int y = kBorder + (row - 1) * kCellHeight; y < kBorder + row * kCellHeight; ++y) {
    const int wy = static_cast<int>((y + 0.5) * window.height / kPictureHeight);
    for (int x = kBorder; x < kPictureWidth - kBorder; ++x) {
      const int wx = static_cast<int>((x + 0.5) * window.width / kPictureWidth);
      ++compared;
      if (std::memcmp(wanted, window.at(wx, wy), 3) == 0) ++matching;
    }
  }
  std::printf("row-colour: %ld of %ld pixels of row %d are %s\n", matching, compared, row, hex.c_str());
  return matching * 2 > compared;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string check = argc > 1 ? argv[1] : "";
  Picture window, reference;
  if (check == "band" && argc == 3) return Load(argv[2], window) && CheckBand(window) ? 0 : 1;
  if (check == "same" && argc == 4) {
    return Load(argv[2], window) && Load(argv[3], reference) && CheckSame(window, reference) ? 0 : 1;
  }
  if (check == "row-colour" && argc == 5) {
    const int row = std::atoi(argv[3]);
    return row >= 1 && row <= 25 && Load(argv[2], window) && CheckRowColour(window, row, argv[4]) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: %s band WINDOW.png | same WINDOW.png REFERENCE.png | row-colour WINDOW.png ROW RRGGBB\n",
               argv[0]);
  return 2;
}
