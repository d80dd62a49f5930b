#include "platform/host/display/terminal/colour_depth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/host/display/terminal/terminal_entry.h"

namespace platform::host::display::terminal {

namespace {

struct Lab {
  float lightness, a, b;
};

float Linear(std::uint8_t level) {
  const float c = static_cast<float>(level) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// sRGB to OKLab (Björn Ottosson's matrices).
Lab OkLab(picture::Rgb colour) {
  const float r = Linear(colour.red), g = Linear(colour.green), b = Linear(colour.blue);
  const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// A colour has a hue when its chroma is more than a small part of its lightness; the ratio stays
// the same as the colour is dimmed, so a colour keeps its hue (or its greyness) through a fade.
constexpr float kHueChromaRatio = 0.08f;
// Entries with less chroma than this are greys.
constexpr float kGreyChroma = 0.02f;
// How far an entry's hue may lie from the colour's to stand for it.
constexpr float kHueTolerance = 35.0f * std::numbers::pi_v<float> / 180.0f;

struct Entry {
  std::uint8_t index;
  Lab lab;
  float chroma;
  float hue;
};

Entry MakeEntry(std::uint8_t index, picture::Rgb colour) {
  const Lab lab = OkLab(colour);
  return {index, lab, std::hypot(lab.a, lab.b), std::atan2(lab.b, lab.a)};
}

template <std::size_t N>
std::uint8_t Nearest(picture::Rgb colour, const std::array<Entry, N>& entries, std::size_t count) {
  const Entry wanted = MakeEntry(0, colour);
  const bool has_hue = wanted.lab.lightness > 0 && wanted.chroma > kHueChromaRatio * wanted.lab.lightness;
  const auto distance = [&](const Entry& entry) {
    const float dl = wanted.lab.lightness - entry.lab.lightness, da = wanted.lab.a - entry.lab.a,
                db = wanted.lab.b - entry.lab.b;
    return dl * dl + da * da + db * db;
  };
  // Greys for a grey; for a colour with a hue, entries of about that hue, and black, which
  // stands for every colour dimmed far enough.
  const auto alike = [&](const Entry& entry) {
    if (!has_hue) return entry.chroma < kGreyChroma;
    if (entry.lab.lightness < 0.001f) return true;
    if (entry.chroma < kGreyChroma) return false;
    float apart = std::fabs(entry.hue - wanted.hue);
    if (apart > std::numbers::pi_v<float>) apart = 2 * std::numbers::pi_v<float> - apart;
    return apart <= kHueTolerance;
  };
  for (const bool hue_only : {true, false}) {
    const Entry* best = nullptr;
    float best_distance = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (hue_only && !alike(entries[i])) continue;
      const float d = distance(entries[i]);
      if (best == nullptr || d < best_distance) {
        best = &entries[i];
        best_distance = d;
      }
    }
    if (best != nullptr) return best->index;  // else no entry is alike: the nearest of all
  }
  return entries[0].index;
}

std::array<Entry, 240> MakePalette256() {
  constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
  std::array<Entry, 240> entries{};
  for (int i = 0; i < 216; ++i) {
    entries[static_cast<std::size_t>(i)] =
        MakeEntry(static_cast<std::uint8_t>(16 + i),
                  {kCubeLevels[static_cast<std::size_t>(i / 36)], kCubeLevels[static_cast<std::size_t>(i / 6 % 6)],
                   kCubeLevels[static_cast<std::size_t>(i % 6)]});
  }
  for (int i = 0; i < 24; ++i) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * i);
    entries[static_cast<std::size_t>(216 + i)] = MakeEntry(static_cast<std::uint8_t>(232 + i), {level, level, level});
  }
  return entries;
}

std::array<Entry, 16> MakeAnsi() {
  // The VGA's colours (00h, 55h, AAh, FFh levels) in ANSI order.
  constexpr std::array<picture::Rgb, 16> kColours = {{{0x00, 0x00, 0x00},
                                                      {0xAA, 0x00, 0x00},
                                                      {0x00, 0xAA, 0x00},
                                                      {0xAA, 0x55, 0x00},
                                                      {0x00, 0x00, 0xAA},
                                                      {0xAA, 0x00, 0xAA},
                                                      {0x00, 0xAA, 0xAA},
                                                      {0xAA, 0xAA, 0xAA},
                                                      {0x55, 0x55, 0x55},
                                                      {0xFF, 0x55, 0x55},
                                                      {0x55, 0xFF, 0x55},
                                                      {0xFF, 0xFF, 0x55},
                                                      {0x55, 0x55, 0xFF},
                                                      {0xFF, 0x55, 0xFF},
                                                      {0x55, 0xFF, 0xFF},
                                                      {0xFF, 0xFF, 0xFF}}};
  std::array<Entry, 16> entries{};
  for (std::size_t i = 0; i < 16; ++i) entries[i] = MakeEntry(static_cast<std::uint8_t>(i), kColours[i]);
  return entries;
}

}  // namespace

ColourDepth DetectColourDepth() {
  if (const char* no_color = std::getenv("NO_COLOR"); no_color != nullptr && *no_color != '\0') {
    return ColourDepth::kMonochrome;
  }
  // Inside GNU screen the outer terminal's COLORTERM may be inherited, but screen itself knows
  // only what its own TERM says.
  const bool inside_screen = std::getenv("STY") != nullptr;
  if (const char* colorterm = std::getenv("COLORTERM"); colorterm != nullptr && !inside_screen) {
    if (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0) {
      return ColourDepth::kTrueColour;
    }
  }
  const TerminalEntry entry = ReadTerminalEntry(std::getenv("TERM"));
  if (!entry.known) return ColourDepth::kPalette256;
  if (entry.true_colour) return ColourDepth::kTrueColour;
  if (entry.colours >= 256) return ColourDepth::kPalette256;
  // Terminals of 8 colours take the bright ones too (SGR 90-97, 100-107).
  if (entry.colours >= 8) return ColourDepth::kAnsi16;
  return ColourDepth::kMonochrome;
}

std::uint8_t NearestPalette256(picture::Rgb colour) {
  static const std::array<Entry, 240> kPalette = MakePalette256();
  return Nearest(colour, kPalette, kPalette.size());
}

int UniversalPalette256(picture::Rgb colour) {
  if (colour.red != colour.green || colour.green != colour.blue) return -1;
  return colour.red == 0 ? 16 : colour.red == 255 ? 231 : -1;
}

std::uint8_t NearestAnsi(picture::Rgb colour) {
  static const std::array<Entry, 16> kAnsi = MakeAnsi();
  return Nearest(colour, kAnsi, kAnsi.size());
}

std::uint8_t NearestOfSixteen(picture::Rgb colour, const std::array<picture::Rgb, 16>& colours) {
  std::array<Entry, 16> entries{};
  for (std::size_t i = 0; i < 16; ++i) entries[i] = MakeEntry(static_cast<std::uint8_t>(i), colours[i]);
  return Nearest(colour, entries, entries.size());
}

std::uint8_t MonochromeLevel(picture::Rgb colour) {
  // Lit from about an eighth of full brightness; the VGA's bright colours have a channel at FFh,
  // its normal ones at most AAh.
  constexpr int kLit = 0x20, kFullIntensity = 0xD0;
  const int brightest = std::max({colour.red, colour.green, colour.blue});
  return static_cast<std::uint8_t>(brightest >= kFullIntensity ? 2 : brightest >= kLit ? 1 : 0);
}

}  // namespace platform::host::display::terminal
