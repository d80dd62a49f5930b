// Checks screenshots of a graphics terminal running nocarrier for the end-to-end test. AREA is
// the 80x25 cell area in the screenshot's pixels, LEFT,TOP,WIDTH,HEIGHT; a VGA picture there is
// the largest 4:3 box in it, centred, of the 736x416 picture of a --screenshot-at PNG.
// Colours match within 2 of 255 in each channel: a sixel colour is given in whole percents, so
// that the terminal's level is the nearest a percentage says (every DAC level a distinct one).
//   terminal_screenshot_check band SHOT.png AREA REFERENCE.png...
//     the picture shows the raster bar of one of the references: down the left border, the red
//     level of each of the 416 scanlines is that reference's
//   terminal_screenshot_check same SHOT.png AREA REFERENCE.png
//     the picture is REFERENCE.png: nearly every pixel of the box is one of the reference pixels
//     it may have been scaled from
//   terminal_screenshot_check lit SHOT.png AREA
//     something is drawn in the area: no picture of a black screen hides the text there
//   terminal_screenshot_check cells SHOT.png AREA
//     the band is drawn in text cells: the area's first column shows it in a few coarse steps,
//     not in the 63 levels of the picture
//   terminal_screenshot_check colours SHOT.png AREA REFERENCE.png
//     text cells show the colours of REFERENCE.png's: the colour most of each cell's pixels have
//     is one of the two most of the reference cell's have (the glyphs' shapes differ, not the
//     colours); nearly every cell so
//   terminal_screenshot_check region SHOT.png AREA RRGGBB
//     every pixel of the area is that colour (a terminal's margin, a row of its own background)
// Exit code 0 when the check holds, 1 with the reason on standard error otherwise.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/screenshot_picture.h"

namespace {

using tests::harness::Load;
using tests::harness::Picture;

constexpr int kPictureWidth = 736;
constexpr int kPictureHeight = 416;
constexpr int kBorderColumn = 4;  // the middle of the 8-pixel left border

bool Matches(const unsigned char* a, const unsigned char* b) {
  return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

// The 4:3 box of the picture inside the cell area.
Box PictureBox(const Box& area) {
  Box box;
  box.width = std::min(area.width, area.height * 4 / 3);
  box.height = std::min(area.height, area.width * 3 / 4);
  box.left = area.left + (area.width - box.width) / 2;
  box.top = area.top + (area.height - box.height) / 2;
  return box;
}

bool Inside(const Picture& shot, const Box& box) {
  if (box.width <= 0 || box.height <= 0 || box.left < 0 || box.top < 0 || box.left + box.width > shot.width ||
      box.top + box.height > shot.height) {
    std::fprintf(stderr, "the box %dx%d+%d+%d is not inside the %dx%d screenshot\n", box.width, box.height, box.left,
                 box.top, shot.width, shot.height);
    return false;
  }
  return true;
}

// The screenshot pixel at the centre of picture pixel (x, y).
const unsigned char* Sample(const Picture& shot, const Box& box, int x, int y) {
  const int sx = box.left + static_cast<int>((x + 0.5) * box.width / kPictureWidth);
  const int sy = box.top + static_cast<int>((y + 0.5) * box.height / kPictureHeight);
  return shot.at(sx, sy);
}

bool CheckBand(const Picture& shot, const Box& area, const std::vector<std::string>& references) {
  const Box box = PictureBox(area);
  if (!Inside(shot, box)) return false;
  if (box.height < kPictureHeight) {
    std::fprintf(stderr, "band: the box is %d rows high, fewer than the %d scanlines\n", box.height, kPictureHeight);
    return false;
  }
  std::vector<int> shown(kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    const unsigned char* p = Sample(shot, box, kBorderColumn, y);
    if (p[1] > 2 || p[2] > 2) {
      std::fprintf(stderr, "band: scanline %d of the border is %d,%d,%d, not red\n", y, p[0], p[1], p[2]);
      return false;
    }
    shown[static_cast<std::size_t>(y)] = p[0];
  }
  int best_differing = kPictureHeight + 1;
  std::string best;
  for (const std::string& path : references) {
    Picture reference;
    if (!Load(path.c_str(), reference)) return false;
    if (reference.width != kPictureWidth || reference.height != kPictureHeight) {
      std::fprintf(stderr, "band: %s is not a %dx%d screenshot\n", path.c_str(), kPictureWidth, kPictureHeight);
      return false;
    }
    int differing = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
      if (std::abs(reference.at(kBorderColumn, y)[0] - shown[static_cast<std::size_t>(y)]) > 2) ++differing;
    }
    if (differing < best_differing) {
      best_differing = differing;
      best = path;
    }
  }
  const std::set<int> levels(shown.begin(), shown.end());
  if (best_differing != 0) {
    std::fprintf(stderr, "band: %zu red levels; the nearest reference, %s, differs in %d scanlines\n", levels.size(),
                 best.c_str(), best_differing);
    return false;
  }
  std::printf("band: all %d scanlines as in %s (%zu levels)\n", kPictureHeight, best.c_str(), levels.size());
  return true;
}

bool CheckSame(const Picture& shot, const Box& area, const Picture& reference) {
  const Box box = PictureBox(area);
  if (!Inside(shot, box)) return false;
  if (reference.width != kPictureWidth || reference.height != kPictureHeight) {
    std::fprintf(stderr, "same: the reference is %dx%d, not a screenshot\n", reference.width, reference.height);
    return false;
  }
  // Each box pixel against the reference pixels around the one under its centre: the
  // terminal's scaler may round a border between two picture pixels the other way.
  long compared = 0, differing = 0, lit = 0;
  for (int y = 0; y < box.height; ++y) {
    const int py = static_cast<int>((y + 0.5) * kPictureHeight / box.height);
    for (int x = 0; x < box.width; ++x) {
      const int px = static_cast<int>((x + 0.5) * kPictureWidth / box.width);
      const unsigned char* p = shot.at(box.left + x, box.top + y);
      ++compared;
      if (p[0] | p[1] | p[2]) ++lit;
      bool found = false;
      for (int ry = std::max(0, py - 1); ry <= std::min(kPictureHeight - 1, py + 1) && !found; ++ry) {
        for (int rx = std::max(0, px - 1); rx <= std::min(kPictureWidth - 1, px + 1) && !found; ++rx) {
          found = Matches(p, reference.at(rx, ry));
        }
      }
      if (!found) ++differing;
    }
  }
  std::printf("same: %ld of %ld pixels differ, %ld lit\n", differing, compared, lit);
  if (lit < compared / 100) {
    std::fprintf(stderr, "same: the picture is nearly black\n");
    return false;
  }
  // The blinking cursor and the menu's blinking row may differ, and little more.
  return differing * 100 <= compared;
}

bool CheckCells(const Picture& shot, const Box& area) {
  if (!Inside(shot, area)) return false;
  std::set<int> levels;
  const int x = area.left + area.width / 200;
  for (int y = area.top; y < area.top + area.height; ++y) {
    const unsigned char* p = shot.at(x, y);
    if (p[1] == 0 && p[2] == 0 && p[0] != 0) levels.insert(p[0]);
  }
  std::printf("cells: the first column shows %zu red levels\n", levels.size());
  if (levels.size() < 3) {
    std::fprintf(stderr, "cells: no band in the first column\n");
    return false;
  }
  if (levels.size() >= 40) {
    std::fprintf(stderr, "cells: the band is finer than text cells draw it: a picture\n");
    return false;
  }
  return true;
}

bool CheckLit(const Picture& shot, const Box& area) {
  if (!Inside(shot, area)) return false;
  long lit = 0;
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      const unsigned char* p = shot.at(x, y);
      if (p[0] | p[1] | p[2]) ++lit;
    }
  }
  std::printf("lit: %ld pixels\n", lit);
  if (lit < 300) {  // a line of text lights some 800, a cursor 136
    std::fprintf(stderr, "lit: the area is black\n");
    return false;
  }
  return true;
}

using Colour = std::array<unsigned char, 3>;

// The colours of a box of pixels, most frequent first.
std::vector<std::pair<int, Colour>> ColoursOf(const Picture& picture, const Box& box) {
  std::map<Colour, int> counts;
  for (int y = box.top; y < box.top + box.height; ++y) {
    for (int x = box.left; x < box.left + box.width; ++x) {
      const unsigned char* p = picture.at(x, y);
      ++counts[{p[0], p[1], p[2]}];
    }
  }
  std::vector<std::pair<int, Colour>> colours;
  colours.reserve(counts.size());
  for (const auto& [colour, count] : counts) colours.emplace_back(count, colour);
  std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return colours;
}

bool CheckColours(const Picture& shot, const Box& area, const Picture& reference) {
  if (!Inside(shot, area)) return false;
  if (reference.width != kPictureWidth || reference.height != kPictureHeight) {
    std::fprintf(stderr, "colours: the reference is %dx%d, not a screenshot\n", reference.width, reference.height);
    return false;
  }
  constexpr int kColumns = 80, kRows = 25, kBorder = 8, kCellWidth = 9, kCellHeight = 16;
  const int width = area.width / kColumns, height = area.height / kRows;
  int differing = 0;
  std::string first;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto shown =
          ColoursOf(shot, {area.left + column * width, area.top + row * height, width, height}).front().second;
      const auto wanted =
          ColoursOf(reference, {kBorder + column * kCellWidth, kBorder + row * kCellHeight, kCellWidth, kCellHeight});
      bool found = false;
      for (std::size_t i = 0; i < std::min<std::size_t>(2, wanted.size()) && !found; ++i) {
        found = Matches(shown.data(), wanted[i].second.data());
      }
      if (found) continue;
      if (differing++ == 0) {
        char what[96];
        std::snprintf(what, sizeof what, "cell %d,%d shows %02x%02x%02x where the frame has %02x%02x%02x", column + 1,
                      row + 1, shown[0], shown[1], shown[2], wanted[0].second[0], wanted[0].second[1],
                      wanted[0].second[2]);
        first = what;
      }
    }
  }
  std::printf("colours: %d of %d cells differ%s%s\n", differing, kColumns * kRows, differing ? "; first: " : "",
              first.c_str());
  // The blinking cursor's cell may differ, and little more.
  return differing <= kColumns * kRows / 100;
}

bool CheckRegion(const Picture& shot, const Box& area, const char* hex) {
  if (!Inside(shot, area)) return false;
  const unsigned long value = std::strtoul(hex, nullptr, 16);
  const unsigned char wanted[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                   static_cast<unsigned char>(value)};
  const auto colours = ColoursOf(shot, area);
  long differing = 0;
  for (const auto& [count, colour] : colours) {
    if (!Matches(colour.data(), wanted)) differing += count;
  }
  std::printf("region: %ld of %d pixels are not %s (most are %02x%02x%02x)\n", differing, area.width * area.height, hex,
              colours.front().second[0], colours.front().second[1], colours.front().second[2]);
  return differing == 0;
}

bool ParseArea(char** argv, Box& area) {
  int* fields[] = {&area.left, &area.top, &area.width, &area.height};
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    *fields[i] = static_cast<int>(std::strtol(argv[i], &end, 10));
    if (end == argv[i] || *end != '\0') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string check = argc > 1 ? argv[1] : "";
  Picture shot, reference;
  Box area;
  if (argc >= 7 && ParseArea(argv + 3, area)) {
    if (check == "band" && argc >= 8) {
      return Load(argv[2], shot) && CheckBand(shot, area, std::vector<std::string>(argv + 7, argv + argc)) ? 0 : 1;
    }
    if (check == "same" && argc == 8) {
      return Load(argv[2], shot) && Load(argv[7], reference) && CheckSame(shot, area, reference) ? 0 : 1;
    }
    if (check == "cells" && argc == 7) return Load(argv[2], shot) && CheckCells(shot, area) ? 0 : 1;
    if (check == "colours" && argc == 8) {
      return Load(argv[2], shot) && Load(argv[7], reference) && CheckColours(shot, area, reference) ? 0 : 1;
    }
    if (check == "region" && argc == 8) return Load(argv[2], shot) && CheckRegion(shot, area, argv[7]) ? 0 : 1;
    if (check == "lit" && argc == 7) return Load(argv[2], shot) && CheckLit(shot, area) ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: %s band SHOT.png LEFT TOP WIDTH HEIGHT REFERENCE.png... | same SHOT.png LEFT TOP WIDTH HEIGHT "
               "REFERENCE.png | colours SHOT.png LEFT TOP WIDTH HEIGHT REFERENCE.png | region SHOT.png LEFT TOP WIDTH "
               "HEIGHT RRGGBB | cells|lit SHOT.png LEFT TOP WIDTH HEIGHT\n",
               argv[0]);
  return 2;
}
