#include "platform/host/display/web/screen_words.h"

#include "platform/host/picture/scanline_colours.h"
#include "platform/host/text/code_page_437.h"

namespace platform::host::display::web {

namespace {

// Box drawing, block elements and geometric shapes: the characters pictures are drawn with.
constexpr bool IsDrawing(char32_t c) { return c >= U'\u2500' && c <= U'\u25FF'; }

machine::DacEntry ColourOf(const machine::Frame& frame, std::uint8_t colour) {
  return frame.dac[machine::DacIndexOfColour(frame.attributes, colour) & frame.pel_mask];
}

}  // namespace

ScreenRows ScreenWords(const machine::Frame& frame) {
  ScreenRows rows;
  for (int row = 0; row < machine::kTextRows; ++row) {
    std::string& words = rows[static_cast<std::size_t>(row)];
    bool blank_pending = false;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const int cell = machine::TextCell(column, row);
      const std::uint8_t byte = frame.text[machine::CharacterOffset(cell)];
      const picture::CellColours colours = picture::CellColoursOf(frame, frame.text[machine::AttributeOffset(cell)]);
      const char32_t c = text::kCodePage437[byte];
      // A blinking cell is read in both phases: its words stand still.
      const bool shown = !(ColourOf(frame, colours.foreground) == ColourOf(frame, colours.background));
      if (!shown || byte == 0 || c == U' ' || IsDrawing(c)) {
        blank_pending = !words.empty();
        continue;
      }
      if (blank_pending) words += ' ';
      blank_pending = false;
      char utf8[4];
      words.append(utf8, static_cast<std::size_t>(text::EncodeUtf8(c, utf8)));
    }
  }
  return rows;
}

}  // namespace platform::host::display::web
