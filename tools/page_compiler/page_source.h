#pragma once

// The editable form of a page: a UTF-8 text file with four layers of 25 rows of 80 cells, each
// layer headed by its marker line and each row written between two bars, so that trailing
// blanks survive editors and a row's width shows at a glance:
//
//   # comment lines and blank lines are allowed before, between and after the layers
//   [glyphs]       25 rows of code page 437 glyphs, written as their Unicode characters
//   [foreground]   25 rows of hex digits 0-F, the cell's foreground colour
//   [background]   25 rows of digits 0-7, the cell's background colour
//   [blink]        25 rows of ' ' (steady) or '*' (blinking)
//   [art]          optional, 25 rows: how the page reads as text. ' ' reads the cell's glyph;
//                  any other character marks the cell as art (block letters, frames, bars),
//                  read as that character, '~' as nothing. The block letters' words are written
//                  over their art, so "NO" over the big N and O reads "NO".
//
// Rows look like |....80 cells....|. Columns in error messages count characters, not bytes.
// The art layer is not part of the image: the program shows the same page with or without it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_image.h"

namespace tools::page_compiler {

struct PageSourceError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in characters
  std::string message;
};

// One row of the art layer: 80 cells as written, ' ' where the page has no art.
using ArtRow = std::u32string;

struct ParsedPage {
  pages::PageImage image{};
  std::array<ArtRow, pages::kPageRows> art;  // all blank without an [art] layer
  std::vector<PageSourceError> errors;       // empty when the page is valid
};

ParsedPage ParsePageSource(std::string_view text);

// "file:line:column: message", the form editors and compilers use.
std::string FormatPageSourceError(std::string_view file_name, const PageSourceError& error);

}  // namespace tools::page_compiler
