#pragma once

// One 80x25 text page exactly as the colour text buffer holds it: 2000 cells row by row from
// the top left, each a code page 437 character byte followed by its attribute byte.

#include <array>
#include <cstdint>

#include "platform/dos/hardware.h"

namespace pages {

inline constexpr int kPageColumns = platform::dos::kScreenColumns;
inline constexpr int kPageRows = platform::dos::kScreenRows;
inline constexpr int kPageImageBytes = platform::dos::kTextBufferBytes;

using PageImage = std::array<std::uint8_t, kPageImageBytes>;

}  // namespace pages
