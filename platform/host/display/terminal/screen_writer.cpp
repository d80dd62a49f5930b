#include "platform/host/display/terminal/screen_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/host/text/code_page_437.h"

namespace platform::host::display::terminal {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[H\x1b[2J";
// The VGA's text cursor is a blinking underline (scanlines 13-14 of the cell): DECSCUSR 3. The
// terminal gets its own shape back when it is left (terminal_modes.cpp).
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

// A non-negative number in decimal at `at`; returns the end.
char* Decimal(int value, char* at) { return std::to_chars(at, at + 11, value).ptr; }

char* Text(std::string_view text, char* at) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

void AppendNumber(int value, std::string& out) {
  char digits[12];
  out.append(digits, Decimal(value, digits));
}

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// ESC [ n b
int RepeatBytes(int count) { return 3 + Digits(count); }

// CSI n <final>, the count left out where it is 1.
int CountedMoveBytes(int count) { return 3 + (count > 1 ? Digits(count) : 0); }
char* CountedMove(int count, char final, char* at) {
  *at++ = '\x1b';
  *at++ = '[';
  if (count > 1) at = Decimal(count, at);
  *at++ = final;
  return at;
}

}  // namespace

CursorState CursorOf(const machine::Frame& frame) {
  const int cell = frame.cursor_cell;
  const bool on_screen = cell < machine::kTextCells;
  return {frame.cursor_enabled && on_screen, on_screen ? machine::ColumnOfCell(cell) : 0,
          on_screen ? machine::RowOfCell(cell) : 0};
}

void ScreenWriter::SetOrigin(int column, int row) {
  origin_column_ = column;
  origin_row_ = row;
  valid_ = false;
}

void ScreenWriter::SetTerminalSize(int columns, int rows) {
  terminal_columns_ = columns;
  terminal_rows_ = rows;
  valid_ = false;
}

void ScreenWriter::PaintRun(int column, int row, int count, ColourKey upper, ColourKey lower, std::string& out) {
  if (count <= 0) return;
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(column + 1, out);
  out += 'H';
  const TerminalCell cell =
      upper == lower ? TerminalCell::Of(kSpaceCode, 0, upper, false, true) : TerminalCell::Halves(upper, lower);
  char bytes[kMaxCellBytes];
  int glyph_bytes = 0;
  out.append(bytes, WriteCell(cell, bytes, glyph_bytes));
  const bool repeatable =
      repeat_ == Repeat::kAny || (repeat_ == Repeat::kAscii && glyph_bytes == 1 && cell.glyph() < 0x80);
  if (repeatable && count > 4) {
    out += "\x1b[";
    AppendNumber(count - 1, out);
    out += 'b';
  } else {
    for (int k = 1; k < count; ++k) out.append(bytes, WriteCell(cell, bytes, glyph_bytes));
  }
  pen_.row_known = pen_.column_known = false;
}

void ScreenWriter::PaintSurround(bool full, std::string& out) {
  constexpr int kLast = machine::kTextRows - 1;
  const int right = origin_column_ + machine::kTextColumns;
  const bool top_changed = full || border_.upper[0] != shown_border_.upper[0];
  const bool bottom_changed = full || border_.lower[kLast] != shown_border_.lower[kLast];
  for (int row = 0; row < terminal_rows_; ++row) {
    const int text_row = row - origin_row_;
    if (text_row < 0) {
      if (top_changed) PaintRun(0, row, terminal_columns_, border_.upper[0], border_.upper[0], out);
    } else if (text_row > kLast) {
      if (bottom_changed) PaintRun(0, row, terminal_columns_, border_.lower[kLast], border_.lower[kLast], out);
    } else {
      const auto r = static_cast<std::size_t>(text_row);
      if (!full && border_.upper[r] == shown_border_.upper[r] && border_.lower[r] == shown_border_.lower[r]) continue;
      PaintRun(0, row, origin_column_, border_.upper[r], border_.lower[r], out);
      PaintRun(right, row, terminal_columns_ - right, border_.upper[r], border_.lower[r], out);
    }
  }
  shown_border_ = border_;
}

char* ScreenWriter::MoveTo(int column, int row, char* at) {
  if (pen_.row_known && pen_.column_known && row == pen_.row && column == pen_.column) return at;
  const int terminal_column = origin_column_ + column + 1;  // 1-based
  const int terminal_row = origin_row_ + row + 1;
  // The shortest of: the absolute place; along the row (forward, back, or from its start); from
  // the start of the next row (CR LF: never at the terminal's last row, so it never scrolls).
  // The lengths first, then only the chosen move is written; on a tie the earlier one is kept.
  enum class Way { kPlace, kAlong, kColumn, kNextRow, kRewriteAlong, kRewriteRow, kRewriteNextRow } way = Way::kPlace;
  int best = 3 + (terminal_row > 1 || terminal_column > 1 ? Digits(terminal_row) : 0) +
             (terminal_column > 1 ? 1 + Digits(terminal_column) : 0);
  const auto consider = [&](Way candidate, int length) {
    if (length < best) {
      best = length;
      way = candidate;
    }
  };
  const int distance = column > pen_.column ? column - pen_.column : pen_.column - column;
  if (pen_.row_known && row == pen_.row) {
    if (pen_.column_known) consider(Way::kAlong, CountedMoveBytes(distance));
    consider(Way::kColumn, terminal_column == 1 ? 1 : 3 + Digits(terminal_column));
  }
  if (pen_.row_known && row == pen_.row + 1) {
    consider(Way::kNextRow, 2 + (terminal_column > 1 ? CountedMoveBytes(terminal_column - 1) : 0));
  }
  // Or the cells on the way written again as they are, where the colours as they stand suit
  // them, when that is no longer: a terminal parses a control sequence at several times the
  // cost of a character, and a few characters are often shorter too (the blanks between the
  // words of a line). From the cursor, or from the start of its row or the next (CR, CR LF).
  const int moved = best;
  const auto consider_rewrite = [&](Way candidate, int prefix, int first) {
    const int cells = RewriteBytes(row, first, column, moved - prefix);
    if (cells >= 0 && (way < Way::kRewriteAlong || prefix + cells < best)) {
      best = prefix + cells;
      way = candidate;
    }
  };
  if (pen_.row_known && row == pen_.row && pen_.column_known && column > pen_.column) {
    consider_rewrite(Way::kRewriteAlong, 0, pen_.column);
  }
  if (origin_column_ == 0 && pen_.row_known && row == pen_.row) consider_rewrite(Way::kRewriteRow, 1, 0);
  if (origin_column_ == 0 && pen_.row_known && row == pen_.row + 1) consider_rewrite(Way::kRewriteNextRow, 2, 0);
  switch (way) {
    case Way::kPlace:
      *at++ = '\x1b';
      *at++ = '[';
      if (terminal_row > 1 || terminal_column > 1) at = Decimal(terminal_row, at);
      if (terminal_column > 1) {
        *at++ = ';';
        at = Decimal(terminal_column, at);
      }
      *at++ = 'H';
      break;
    case Way::kAlong: at = CountedMove(distance, column > pen_.column ? 'C' : 'D', at); break;
    case Way::kColumn:
      if (terminal_column == 1) {
        *at++ = '\r';
      } else {
        *at++ = '\x1b';
        *at++ = '[';
        at = Decimal(terminal_column, at);
        *at++ = 'G';
      }
      break;
    case Way::kNextRow:
      *at++ = '\r';
      *at++ = '\n';
      if (terminal_column > 1) at = CountedMove(terminal_column - 1, 'C', at);
      break;
    case Way::kRewriteAlong: at = WriteAgain(row, pen_.column, column, at); break;
    case Way::kRewriteRow:
      *at++ = '\r';
      at = WriteAgain(row, 0, column, at);
      break;
    case Way::kRewriteNextRow:
      *at++ = '\r';
      *at++ = '\n';
      at = WriteAgain(row, 0, column, at);
      break;
  }
  pen_.row_known = pen_.column_known = true;
  pen_.column = column;
  pen_.row = row;
  return at;
}

int ScreenWriter::RewriteBytes(int row, int first, int end, int limit) const {
  // Monochrome and the 8-bit glyph sets change a cell on the way: not for them. Every cell is a
  // byte at least, so a long way is known to cost more at once.
  if (grid_ == nullptr || !ByColours() || end - first > limit) return -1;
  int bytes = 0;
  for (int column = first; column < end; ++column) {
    const TerminalCell& cell = (*grid_)[static_cast<std::size_t>(machine::TextCell(column, row))];
    const char32_t glyph = cell.glyph();
    bytes += glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
    if (bytes > limit || !Suits(cell)) return -1;
  }
  return bytes;
}

char* ScreenWriter::WriteAgain(int row, int first, int end, char* at) const {
  for (int column = first; column < end; ++column) {
    at += text::EncodeUtf8((*grid_)[static_cast<std::size_t>(machine::TextCell(column, row))].glyph(), at);
  }
  return at;
}

char* ScreenWriter::FormatColour(bool foreground, ColourKey key, char* at) const {
  const bool entry = (key & kPaletteEntry) != 0;
  if (entry) key &= 15;
  if (depth_ == ColourDepth::kAnsi16 || entry) {
    // 30-37 and 40-47, the bright ones 90-97 and 100-107.
    const int base = (foreground ? 30 : 40) + (key >= 8 ? 60 : 0);
    return Decimal(base + static_cast<int>(key % 8), at);
  }
  at = Text(foreground ? "38;" : "48;", at);
  if (depth_ == ColourDepth::kTrueColour) {
    const picture::Rgb colour{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                              static_cast<std::uint8_t>(key)};
    if (const int index = UniversalPalette256(colour); index >= 0) {
      at = Text("5;", at);
      at = Decimal(index, at);
    } else {
      at = Text("2;", at);
      at = Decimal(colour.red, at);
      *at++ = ';';
      at = Decimal(colour.green, at);
      *at++ = ';';
      at = Decimal(colour.blue, at);
    }
  } else if (depth_ == ColourDepth::kPalette256) {
    at = Text("5;", at);
    at = Decimal(static_cast<int>(key), at);
  }
  return at;
}

char* ScreenWriter::SetColours(const TerminalCell& cell, char* at) {
  if (depth_ == ColourDepth::kMonochrome) return SetMonochrome(cell, at);
  const bool set_foreground =
      cell.uses_foreground() && (!pen_.foreground_known || pen_.foreground != cell.foreground());
  const bool set_background =
      cell.uses_background() && (!pen_.background_known || pen_.background != cell.background());
  if (!set_foreground && !set_background) return at;
  *at++ = '\x1b';
  *at++ = '[';
  if (set_foreground) {
    at = FormatColour(true, cell.foreground(), at);
    pen_.foreground_known = true;
    pen_.foreground = cell.foreground();
  }
  if (set_background) {
    if (set_foreground) *at++ = ';';
    at = FormatColour(false, cell.background(), at);
    pen_.background_known = true;
    pen_.background = cell.background();
  }
  *at++ = 'm';
  ++colour_changes_;
  return at;
}

char* ScreenWriter::SetMonochrome(const TerminalCell& cell, char* at) {
  // Set only through WriteCell, which has made every cell one of: a glyph lit on dark, a glyph
  // dark on lit (reverse), or a space.
  const bool reverse = cell.uses_background() && cell.background() != 0;
  const bool bold = cell.uses_foreground() && cell.foreground() == 2;
  const bool known = pen_.foreground_known;
  if (known && reverse == pen_.reverse && (bold == pen_.bold || !cell.uses_foreground())) return at;
  at = Text("\x1b[0", at);
  const bool keep_bold = !cell.uses_foreground() && known && pen_.bold;
  if (bold || keep_bold) at = Text(";1", at);
  if (reverse) at = Text(";7", at);
  *at++ = 'm';
  pen_.foreground_known = true;
  pen_.bold = bold || keep_bold;
  pen_.reverse = reverse;
  return at;
}

char* ScreenWriter::WriteCell(const TerminalCell& cell, char* at, int& glyph_bytes) {
  if (glyphs_ == GlyphSet::kUtf8 && depth_ != ColourDepth::kMonochrome) {
    at = SetColours(cell, at);
    glyph_bytes = text::EncodeUtf8(cell.glyph(), at);
    return at + glyph_bytes;
  }
  TerminalCell shown = cell;
  NarrowGlyph narrow{' ', false, false};
  if (glyphs_ != GlyphSet::kUtf8) {
    // Halves are drawn in their upper colour: the raster bar in whole cells.
    narrow = cell.halves() ? NarrowGlyph{' ', false, true} : NarrowGlyphOf(cell.glyph(), glyphs_);
    if (narrow.solid) {
      // A block as a space in the block's colour.
      shown = TerminalCell::Of(kSpaceCode, 0, cell.foreground(), false, cell.uses_foreground());
    }
  }
  if (depth_ == ColourDepth::kMonochrome) {
    // Lit or dark, which is all a monochrome cell has: a blank shows its ground, a glyph on a
    // lit ground is drawn in reverse, a glyph as dark as its ground is not seen.
    const bool glyph_lit = shown.uses_foreground() && shown.foreground() != 0;
    const bool ground_lit = shown.uses_background() && shown.background() != 0;
    if (shown.uses_foreground() && !shown.uses_background()) {
      shown = TerminalCell::Of(glyph_lit ? shown.code() : kSpaceCode, shown.foreground(), 0, glyph_lit, true);
    } else if (shown.uses_foreground() && !glyph_lit && !ground_lit) {
      shown = TerminalCell::Of(kSpaceCode, 0, 0, false, true);
    } else if (glyph_lit && ground_lit && (shown.code() == kUpperHalfCode || shown.code() == kLowerHalfCode)) {
      shown = TerminalCell::Of(kSpaceCode, 0, shown.background(), false, true);  // both halves lit
    }
  }
  at = SetColours(shown, at);
  if (glyphs_ == GlyphSet::kUtf8) {
    glyph_bytes = text::EncodeUtf8(shown.glyph(), at);
    return at + glyph_bytes;
  }
  if (shown.code() == kSpaceCode) narrow = {' ', false, false};
  if (narrow.line_graphics != line_graphics_) {
    at = Text(narrow.line_graphics ? "\x1b(0" : "\x1b(B", at);
    line_graphics_ = narrow.line_graphics;
  }
  *at++ = narrow.byte;
  glyph_bytes = 1;
  return at;
}

void ScreenWriter::AppendPaletteChanges(std::string& out) {
  // An OSC 4 for each entry that changed, "ESC ] 4 ; c ; rgb:rr/gg/bb ST": one sequence may carry
  // several pairs, but st (0.9) takes only the first of them.
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t c = 0; c < 16; ++c) {
    if (palette_sent_ && sent_palette_[c] == palette_[c]) continue;
    out += "\x1b]4;";
    AppendNumber(static_cast<int>(c), out);
    out += ";rgb:";
    for (const std::uint8_t level : {palette_[c].red, palette_[c].green, palette_[c].blue}) {
      if (out.back() != ':') out += '/';
      out += kHex[level >> 4];
      out += kHex[level & 15];
    }
    out += "\x1b\\";
  }
  sent_palette_ = palette_;
  palette_sent_ = true;
}

void ScreenWriter::AppendLeavingPalette(bool redraw, std::string& out) {
  if (!palette_mode_) return;
  if (redraw && valid_ && palette_sent_) {
    // The last screen in the colours its entries show, as plain colours.
    CellGrid plain = shown_;
    for (TerminalCell& cell : plain) {
      const auto plain_key = [&](ColourKey key) {
        return (key & kPaletteEntry) != 0 ? KeyOf(sent_palette_[key & 15], depth_) : key;
      };
      cell = TerminalCell::Of(cell.code(), plain_key(cell.foreground()), plain_key(cell.background()),
                              cell.uses_foreground(), cell.uses_background());
    }
    palette_mode_ = false;
    valid_ = false;
    Render(plain, shown_cursor_, out);
    palette_mode_ = true;
  }
  out += "\x1b]104\x1b\\";
  palette_sent_ = false;
  valid_ = false;
}

void ScreenWriter::AppendEnd(std::string& out) const {
  out += "\x1b[0m\x1b[";
  AppendNumber(RowBelowScreen(), out);
  out += ";1H\r\n\x1b[0 q";
  out += kShowCursor;
}

bool ScreenWriter::Repeatable(const TerminalCell& cell) const {
  return repeat_ == Repeat::kAny || (repeat_ == Repeat::kAscii && cell.glyph() < 0x80);
}

char* ScreenWriter::WriteRun(const TerminalCell& cell, int column, int last, char* at) {
  int glyph_bytes = 0;
  at = WriteCell(cell, at, glyph_bytes);
  const int repeats = last - column;
  if (repeats > 0 && Repeatable(cell) && repeats * glyph_bytes > RepeatBytes(repeats)) {
    at = CountedMove(repeats, 'b', at);
  } else {
    // The glyph copied as a whole word each time: the room after the last one is there.
    char glyph[4];
    std::memcpy(glyph, at - glyph_bytes, sizeof glyph);
    for (int k = 0; k < repeats; ++k) {
      std::memcpy(at, glyph, sizeof glyph);
      at += glyph_bytes;
    }
  }
  // After the last column the terminal may hold the cursor in its pending wrap: the next move
  // places it anew.
  if (last + 1 == machine::kTextColumns) {
    pen_.column_known = false;
  } else {
    pen_.column = last + 1;
  }
  return at;
}

char* ScreenWriter::WriteRunsInOrder(const CellGrid& grid, int row, char* at) {
  const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
  for (int k = 0; k < run_count_; ++k) {
    const Run run = runs_[static_cast<std::size_t>(k)];
    at = MoveTo(run.first, row, at);
    at = WriteRun(grid[first + static_cast<std::size_t>(run.first)], run.first, run.last, at);
  }
  return at;
}

char* ScreenWriter::WriteRunsByColours(const CellGrid& grid, int row, char* at) {
  const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
  const auto cell_of = [&](const Run& run) -> const TerminalCell& {
    return grid[first + static_cast<std::size_t>(run.first)];
  };
  // runs_[0, left) are the runs not yet written, in column order. Each pass writes those that
  // the colours as they stand suit; where none is, the colours change to the leftmost run's.
  int left = run_count_;
  while (left > 0) {
    bool any_suits = false;
    for (int k = 0; k < left && !any_suits; ++k) any_suits = Suits(cell_of(runs_[static_cast<std::size_t>(k)]));
    if (!any_suits) at = SetColours(cell_of(runs_[0]), at);
    int kept = 0;
    for (int k = 0; k < left; ++k) {
      const Run run = runs_[static_cast<std::size_t>(k)];
      const TerminalCell& cell = cell_of(run);
      if (!Suits(cell)) {
        runs_[static_cast<std::size_t>(kept++)] = run;
        continue;
      }
      at = MoveTo(run.first, row, at);
      at = WriteRun(cell, run.first, run.last, at);
    }
    left = kept;
  }
  return at;
}

void ScreenWriter::WriteRow(const CellGrid& grid, int row, const Columns& dirty, std::string& out) {
  const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
  run_count_ = 0;
  for (int column = 0; column < machine::kTextColumns; ++column) {
    if (!dirty[static_cast<std::size_t>(column)]) continue;
    const TerminalCell& cell = grid[first + static_cast<std::size_t>(column)];
    // A run that the terminal may repeat goes on over cells that already look the same, to the
    // last that does not; any other covers only cells that need writing.
    const bool repeatable = Repeatable(cell);
    int last = column;
    for (int next = column + 1;
         next < machine::kTextColumns && grid[first + static_cast<std::size_t>(next)].LooksLike(cell); ++next) {
      if (dirty[static_cast<std::size_t>(next)]) {
        last = next;
      } else if (!repeatable) {
        break;
      }
    }
    // Some terminals (libvterm) take a repeat that stops one short of the last column into the
    // pending wrap: such a run stops a cell earlier.
    if (last == machine::kTextColumns - 2 && last > column) --last;
    runs_[static_cast<std::size_t>(run_count_++)] = {column, last};
    column = last;
  }
  // Left to right first; where that changed colours more than once, colour by colour too, and
  // the shorter is kept (with cheap colour codes, 16 or 256 colours, the moves of colour by
  // colour can cost more than the changes they spare).
  const Pen before = pen_;
  const int changes = colour_changes_;
  const char* in_order_end = WriteRunsInOrder(grid, row, in_order_.data());
  const auto in_order_size = static_cast<std::size_t>(in_order_end - in_order_.data());
  if (!ByColours() || colour_changes_ - changes < 2) {
    out.append(in_order_.data(), in_order_size);
    return;
  }
  const Pen after_in_order = pen_;
  pen_ = before;
  const char* by_colours_end = WriteRunsByColours(grid, row, by_colours_.data());
  const auto by_colours_size = static_cast<std::size_t>(by_colours_end - by_colours_.data());
  if (by_colours_size < in_order_size) {
    out.append(by_colours_.data(), by_colours_size);
  } else {
    pen_ = after_in_order;
    out.append(in_order_.data(), in_order_size);
  }
}

void ScreenWriter::Render(const CellGrid& grid, const CursorState& cursor, std::string& out, RowMask rows) {
  grid_ = &grid;
  const std::size_t start = out.size();
  if (synchronized_output_) out += kBeginUpdate;
  const std::size_t body = out.size();
  const bool full = !valid_;
  if (full) {
    out += kResetAndClear;
    out += kUnderlineCursor;
    pen_.foreground_known = pen_.background_known = false;
    pen_.row_known = pen_.column_known = false;
  }
  if (palette_mode_) AppendPaletteChanges(out);
  for (int row = 0; row < machine::kTextRows; ++row) {
    if (!full && (rows & RowMask{1} << row) == 0) continue;
    const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
    Columns dirty;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const std::size_t index = first + static_cast<std::size_t>(column);
      if (full || !grid[index].LooksLike(shown_[index])) dirty.set(static_cast<std::size_t>(column));
    }
    if (dirty.none()) continue;
    WriteRow(grid, row, dirty, out);
    // The whole row: a cell that was not written looks as the one shown.
    std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(first), machine::kTextColumns,
                shown_.begin() + static_cast<std::ptrdiff_t>(first));
  }
  if (HasSurround()) PaintSurround(full, out);
  const bool cells_written = out.size() != body;
  if (cursor.visible && (cells_written || !shown_cursor_.visible || cursor.column != shown_cursor_.column ||
                         cursor.row != shown_cursor_.row)) {
    char move[kMaxMoveBytes];
    out.append(move, MoveTo(cursor.column, cursor.row, move));
  }
  if (full || cursor.visible != shown_cursor_.visible) out += cursor.visible ? kShowCursor : kHideCursor;
  shown_cursor_ = cursor;
  valid_ = true;
  if (line_graphics_) {
    out += "\x1b(B";  // whatever writes next (a message, the shell) writes ASCII
    line_graphics_ = false;
  }
  if (out.size() == body) {
    out.resize(start);
  } else {
    if (synchronized_output_) out += kEndUpdate;
  }
  grid_ = nullptr;
}

}  // namespace platform::host::display::terminal
