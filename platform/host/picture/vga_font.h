#pragma once

// The 8x16 character generator of a VGA in the 80x25 text mode: one 16-row bitmap for each of
// the 256 codes. The glyphs are rasterised from a VGA-style font that a Debian package ships
// (fonts-pc), never kept in this repository.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::host::picture {

inline constexpr int kGlyphColumns = 8;
inline constexpr int kGlyphRows = 16;

struct VgaFont {
  // rows[code][row]: bit 7 is the leftmost column.
  std::array<std::array<std::uint8_t, kGlyphRows>, 256> rows{};
};

class FontUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rasterises the font file at `path`, mapping each code through code page 437. Throws
// FontUnavailable when the file cannot be read or lacks a glyph for a code that has a shape.
VgaFont LoadVgaFont(const std::string& path);

// The font of the first known install path that loads, loaded on the first call and kept for
// the process. Throws FontUnavailable naming the paths tried when none loads.
const VgaFont& SharedVgaFont();

}  // namespace platform::host::picture
