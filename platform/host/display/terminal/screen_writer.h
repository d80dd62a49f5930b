#pragma once

// Turns cell grids into the bytes that bring a terminal from the grid it shows to the next one:
// only changed cells are written, colours only where they change, the emulated cursor becomes
// the terminal's cursor, runs of equal cells are repeated rather than written out where the
// terminal can, and where the terminal knows synchronized output (mode 2026) the whole update
// sits inside its brackets so that the terminal shows it at once. An unchanged grid gives no
// bytes at all.
//
// A changed row that needs more than one pair of colours is also written colour by colour:
// every cell of the row that the colours as they stand can write, then those of the next pair,
// which changes colours once a pair instead of at every edge between them (the raster bar
// behind the title's letters: a third fewer bytes); the shorter of the two orders is kept.
// Colours take their shortest code and the cursor its shortest move. (Monochrome and the 8-bit
// glyph sets, where a cell becomes what it is written as on the way, go left to right only.)

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/host/display/terminal/border_colours.h"
#include "platform/host/display/terminal/cell_grid.h"
#include "platform/host/display/terminal/colour_depth.h"
#include "platform/host/display/terminal/narrow_glyphs.h"

namespace platform::host::display::terminal {

struct CursorState {
  bool visible = false;
  int column = 0;  // 0-79
  int row = 0;     // 0-24
};

CursorState CursorOf(const machine::Frame& frame);

class ScreenWriter {
 public:
  explicit ScreenWriter(ColourDepth depth, bool synchronized_output = true)
      : depth_(depth), synchronized_output_(synchronized_output) {}

  // Which characters the terminal repeats (REP, CSI n b): a run of equal cells of one of them is
  // then written as one cell and a repeat count.
  enum class Repeat { kNone, kAscii, kAny };
  void SetRepeat(Repeat repeat) { repeat_ = repeat; }

  // How glyphs are written (UTF-8 unless the terminal's codeset is another). Takes effect with a
  // full redraw.
  void SetGlyphSet(GlyphSet glyphs) {
    glyphs_ = glyphs;
    valid_ = false;
  }

  // Palette mode, where the terminal takes palette changes (OSC 4): colour keys with
  // kPaletteEntry are written as the terminal's colours 0-15, and each update first sets those
  // of the 16 entries that changed to the colours of SetPalette.
  void SetPaletteMode(bool on) {
    palette_mode_ = on;
    valid_ = false;
  }
  void SetPalette(const std::array<picture::Rgb, 16>& palette) { palette_ = palette; }
  // The way out of palette mode, before the terminal is left to others: the screen drawn anew in
  // plain colours where `redraw` (so that it and the scrollback keep their colours), then the
  // terminal's own palette back (OSC 104). Nothing outside palette mode.
  void AppendLeavingPalette(bool redraw, std::string& out);
  // The terminal's entries 0-15 hold colours of ours.
  bool palette_sent() const { return palette_sent_; }

  // Where the 80x25 screen sits in the terminal (0-based), for a centred screen. Takes effect
  // with a full redraw.
  void SetOrigin(int column, int row);
  // The terminal's size: where it is larger than the screen, the area around the screen is
  // painted in the border colours (SetBorder). Takes effect with a full redraw.
  void SetTerminalSize(int columns, int rows);
  bool HasSurround() const { return terminal_columns_ > machine::kTextColumns || terminal_rows_ > machine::kTextRows; }
  // The border colours beside each text row, for the next Render: the rows above the screen take
  // the colour of its first half row, the rows below that of its last.
  void SetBorder(const BorderKeys& border) { border_ = border; }
  // The terminal no longer shows what was written (a resize, a child program, a message): the
  // next Render clears it and draws every cell.
  void Invalidate() { valid_ = false; }
  // The terminal shows what was rendered last.
  bool valid() const { return valid_; }

  // Appends the update to `out`. Only the cells of `rows` are looked at: the caller knows that
  // the others are as last rendered.
  void Render(const CellGrid& grid, const CursorState& cursor, std::string& out, RowMask rows = kAllRows);

  // The terminal row (0-based) just below the screen: where the prompt goes after the end.
  int RowBelowScreen() const { return origin_row_ + machine::kTextRows; }
  // The end, for whatever writes next (a prompt): colours reset, the cursor shown at the start of
  // the row below the screen (the screen's last row and one line further: a screen that fills
  // the terminal scrolls up by a line) in the terminal's own shape. The terminal display ends
  // so as well (its way out is terminal_modes.cpp's, ready for a signal).
  void AppendEnd(std::string& out) const;

 private:
  // What the terminal is known to have: colours (unknown after a full redraw's reset) and the
  // cursor's place (of the screen, not of the terminal).
  struct Pen {
    bool foreground_known = false;
    bool background_known = false;
    ColourKey foreground = 0;
    ColourKey background = 0;
    // Monochrome: bold and reverse video, as the terminal has them (known with the colours).
    bool bold = false;
    bool reverse = false;
    bool row_known = false;
    bool column_known = false;  // not after the last column, where the terminal may hold a wrap
    int column = 0;
    int row = 0;
  };
  using Columns = std::bitset<machine::kTextColumns>;

  // The cells of `row` in `dirty`, cut into runs of cells that look alike: left to right, or
  // colour by colour where that is shorter.
  void WriteRow(const CellGrid& grid, int row, const Columns& dirty, std::string& out);
  // The writing parts below write at `at`, which has room for what they may write (a row's
  // buffer holds kRowRoom), and return the end.
  char* WriteRunsInOrder(const CellGrid& grid, int row, char* at);
  char* WriteRunsByColours(const CellGrid& grid, int row, char* at);
  // Whether the terminal's colours write `cell` as they are.
  bool Suits(const TerminalCell& cell) const {
    return (!cell.uses_foreground() || (pen_.foreground_known && pen_.foreground == cell.foreground())) &&
           (!cell.uses_background() || (pen_.background_known && pen_.background == cell.background()));
  }
  // Writes `cell` at the cursor over columns `column` to `last`, repeated where that is shorter.
  char* WriteRun(const TerminalCell& cell, int column, int last, char* at);
  bool Repeatable(const TerminalCell& cell) const;
  bool ByColours() const { return glyphs_ == GlyphSet::kUtf8 && depth_ != ColourDepth::kMonochrome; }

  // At most: CUP with five-digit row and column; CR LF and a forward move.
  static constexpr int kMaxMoveBytes = 16;
  // At most: an SGR with two 24-bit colours (36), a character set switch (3), a glyph (4), and a
  // glyph's room for whole-word copies.
  static constexpr int kMaxCellBytes = 48;
  // A run of n cells: a move, a cell, then a repeat or n - 1 glyphs, within this for each cell.
  static constexpr int kRowRoom = machine::kTextColumns * (kMaxMoveBytes + kMaxCellBytes + 8);
  char* MoveTo(int column, int row, char* at);
  // The bytes that write the cells of `row` from `first` to before `end` again as the grid has
  // them, in the colours as they stand; -1 where one needs other colours or they come to more
  // than `limit` (what the move would cost: the room of a move holds them).
  int RewriteBytes(int row, int first, int end, int limit) const;
  char* WriteAgain(int row, int first, int end, char* at) const;
  char* SetColours(const TerminalCell& cell, char* at);
  char* SetMonochrome(const TerminalCell& cell, char* at);
  // Colours and the glyph; `glyph_bytes` gets the bytes of the glyph.
  char* WriteCell(const TerminalCell& cell, char* at, int& glyph_bytes);
  // The colour's SGR parameters.
  char* FormatColour(bool foreground, ColourKey key, char* at) const;
  void AppendPaletteChanges(std::string& out);
  void PaintSurround(bool full, std::string& out);
  // `count` cells from terminal column `column` of terminal row `row` in the half colours.
  void PaintRun(int column, int row, int count, ColourKey upper, ColourKey lower, std::string& out);

  ColourDepth depth_;
  bool synchronized_output_;
  Repeat repeat_ = Repeat::kNone;
  GlyphSet glyphs_ = GlyphSet::kUtf8;
  bool palette_mode_ = false;
  std::array<picture::Rgb, 16> palette_{};
  std::array<picture::Rgb, 16> sent_palette_{};  // what the terminal's entries 0-15 hold, where known
  bool palette_sent_ = false;
  int origin_column_ = 0;
  int origin_row_ = 0;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  BorderKeys border_{};
  BorderKeys shown_border_{};
  bool valid_ = false;
  CellGrid shown_{};
  const CellGrid* grid_ = nullptr;  // the grid being rendered, during Render
  CursorState shown_cursor_{};
  Pen pen_;
  bool line_graphics_ = false;  // the DEC special graphics set is in use (always known)
  // Of the changed row: its runs to write (from a changed cell over the cells after it that look
  // the same, up to the last of them that changed), in column order.
  struct Run {
    int first;
    int last;
  };
  std::array<Run, machine::kTextColumns> runs_{};
  int run_count_ = 0;
  // The row in each order, before the shorter is kept.
  std::array<char, kRowRoom> in_order_{};
  std::array<char, kRowRoom> by_colours_{};
  int colour_changes_ = 0;  // SGRs written so far
};

}  // namespace platform::host::display::terminal
