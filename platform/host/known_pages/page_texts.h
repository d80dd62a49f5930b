#pragma once

// The 15 pages as text, in the order of the page store, compiled from the page sources
// (pages/art/*.page) by nocarrier-page-compile --text: the host knows the pages from these
// alone, not from the program's own store, which is the presentation's.

#include <array>
#include <string_view>

#include "platform/machine/text_mode.h"

namespace platform::host::known_pages {

inline constexpr int kPageTextCount = 15;

// How a page's art cell reads: kNotArt reads the cell's glyph, kArtSilent nothing (a blank),
// any other character that character.
inline constexpr char32_t kNotArt = U' ';
inline constexpr char32_t kArtSilent = U'~';

struct PageText {
  std::string_view name;                                    // the name of the page's source, "title"
  std::string_view characters;                              // the 2000 code page 437 characters, row by row
  std::array<std::u32string_view, machine::kTextRows> art;  // 80 cells a row
};

extern const std::array<PageText, kPageTextCount> kPageTexts;

}  // namespace platform::host::known_pages
