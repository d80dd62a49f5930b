#pragma once

// A screen read as text: 25 lines of UTF-8, one a row, trailing blanks dropped. On a page that
// is up, its art reads as the words it stands for (or as nothing); everything else, and what was
// typed over the page, reads as the glyphs on the screen.

#include <array>
#include <optional>
#include <string>

#include "platform/host/known_pages/page_recognition.h"

namespace platform::host::screen_text {

using known_pages::ScreenBytes;
using ScreenLines = std::array<std::string, machine::kTextRows>;

struct ScreenReading {
  std::optional<int> page;  // the page that is up, an index into known_pages::kPageTexts
  ScreenLines lines;
};

// `likely`: the page shown before, tried first.
ScreenReading ReadScreen(const ScreenBytes& screen, std::optional<int> likely = std::nullopt);

// Columns `first` to `end` (0-based, `end` excluded) of row `row` as they read, blanks kept,
// with `page`'s art.
std::string ReadCells(const ScreenBytes& screen, std::optional<int> page, int row, int first, int end);

// A page as it is stored, read: what a page shows in full when it comes up.
const ScreenLines& PageLines(int page);

// The non-empty lines of `lines`, their leading blanks dropped, one after another with a line
// end after each: a screen as a screen reader wants it, without its layout.
std::string PlainText(const ScreenLines& lines);

// `line` without its leading blanks.
std::string_view WithoutIndent(std::string_view line);

}  // namespace platform::host::screen_text
