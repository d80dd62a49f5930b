#pragma once

// One 80x25 text page exactly as the colour text buffer holds it: 2000 cells row by row from
// the top left, each a code page 437 character byte followed by its attribute byte.

#include <array>
#include <cstdint>

namespace pages {

inline constexpr int kPageColumns = 80;
inline constexpr int kPageRows = 25;
inline constexpr int kPageImageBytes = kPageColumns * kPageRows * 2;

using PageImage = std::array<std::uint8_t, kPageImageBytes>;

}  // namespace pages
