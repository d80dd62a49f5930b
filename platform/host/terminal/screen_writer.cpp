#include "platform/host/terminal/screen_writer.h"

#include <charconv>

#include "platform/host/code_page_437.h"

namespace platform::host::terminal {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[H\x1b[2J";
// The VGA's text cursor is a blinking underline (scanlines 13-14 of the cell): DECSCUSR 3. The
// terminal gets its own shape back when it is left (terminal_modes.cpp).
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

void AppendNumber(int value, std::string& out) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// ESC [ n b
int RepeatBytes(int count) { return 3 + Digits(count); }

// A cursor move: at most "ESC [ rrr ; ccc H" and a CR LF before a forward move.
struct Move {
  char bytes[16];
  int length = 0;
  void Add(std::string_view text) {
    for (const char c : text) bytes[length++] = c;
  }
  void AddNumber(int value) { length = static_cast<int>(std::to_chars(bytes + length, bytes + sizeof bytes, value).ptr - bytes); }
  // CSI n <final>, the count left out where it is 1.
  void AddCountedMove(int count, char final) {
    Add("\x1b[");
    if (count > 1) AddNumber(count);
    bytes[length++] = final;
  }
};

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
  const TerminalCell cell = upper == lower ? TerminalCell{U' ', 0, upper, false, true}
                                           : TerminalCell{U'\u2580', upper, lower, true, true};
  const int glyph_bytes = WriteCell(cell, out);
  const bool repeatable = repeat_ == Repeat::kAny || (repeat_ == Repeat::kAscii && glyph_bytes == 1 && cell.glyph < 0x80);
  if (repeatable && count > 4) {
    out += "\x1b[";
    AppendNumber(count - 1, out);
    out += 'b';
  } else {
    for (int k = 1; k < count; ++k) WriteCell(cell, out);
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

void ScreenWriter::MoveTo(int column, int row, std::string& out) {
  if (pen_.row_known && pen_.column_known && row == pen_.row && column == pen_.column) return;
  const int terminal_column = origin_column_ + column + 1;  // 1-based
  const int terminal_row = origin_row_ + row + 1;
  // The shortest of: the absolute place; along the row (forward, back, or from its start); from
  // the start of the next row (CR LF: never at the terminal's last row, so it never scrolls).
  Move best;
  best.Add("\x1b[");
  if (terminal_row > 1 || terminal_column > 1) best.AddNumber(terminal_row);
  if (terminal_column > 1) {
    best.Add(";");
    best.AddNumber(terminal_column);
  }
  best.Add("H");
  const auto consider = [&best](const Move& move) {
    if (move.length < best.length) best = move;
  };
  if (pen_.row_known && row == pen_.row) {
    if (pen_.column_known) {
      Move along;
      along.AddCountedMove(column > pen_.column ? column - pen_.column : pen_.column - column,
                           column > pen_.column ? 'C' : 'D');
      consider(along);
    }
    Move absolute;
    if (terminal_column == 1) {
      absolute.Add("\r");
    } else {
      absolute.Add("\x1b[");
      absolute.AddNumber(terminal_column);
      absolute.Add("G");
    }
    consider(absolute);
  }
  if (pen_.row_known && row == pen_.row + 1) {
    Move next_row;
    next_row.Add("\r\n");
    if (terminal_column > 1) next_row.AddCountedMove(terminal_column - 1, 'C');
    consider(next_row);
  }
  out.append(best.bytes, static_cast<std::size_t>(best.length));
  pen_.row_known = pen_.column_known = true;
  pen_.column = column;
  pen_.row = row;
}

int ScreenWriter::FormatColour(bool foreground, ColourKey key, char* out) const {
  char* at = out;
  const auto number = [&at](int value) { at = std::to_chars(at, at + 3, value).ptr; };
  const auto text = [&at](std::string_view part) {
    for (const char c : part) *at++ = c;
  };
  const bool entry = (key & kPaletteEntry) != 0;
  if (entry) key &= 15;
  if (depth_ == ColourDepth::kAnsi16 || entry) {
    // 30-37 and 40-47, the bright ones 90-97 and 100-107.
    const int base = (foreground ? 30 : 40) + (key >= 8 ? 60 : 0);
    number(base + static_cast<int>(key % 8));
    return static_cast<int>(at - out);
  }
  text(foreground ? "38;" : "48;");
  if (depth_ == ColourDepth::kTrueColour) {
    const Rgb colour{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                     static_cast<std::uint8_t>(key)};
    if (const int index = UniversalPalette256(colour); index >= 0) {
      text("5;");
      number(index);
    } else {
      text("2;");
      number(colour.red);
      text(";");
      number(colour.green);
      text(";");
      number(colour.blue);
    }
  } else if (depth_ == ColourDepth::kPalette256) {
    text("5;");
    number(static_cast<int>(key));
  }
  return static_cast<int>(at - out);
}

void ScreenWriter::SetColours(const TerminalCell& cell, std::string& out) {
  if (depth_ == ColourDepth::kMonochrome) {
    SetMonochrome(cell, out);
    return;
  }
  const bool set_foreground = cell.uses_foreground && (!pen_.foreground_known || pen_.foreground != cell.foreground);
  const bool set_background = cell.uses_background && (!pen_.background_known || pen_.background != cell.background);
  if (!set_foreground && !set_background) return;
  char sequence[48] = "\x1b[";
  int length = 2;
  if (set_foreground) {
    length += FormatColour(true, cell.foreground, sequence + length);
    pen_.foreground_known = true;
    pen_.foreground = cell.foreground;
  }
  if (set_background) {
    if (set_foreground) sequence[length++] = ';';
    length += FormatColour(false, cell.background, sequence + length);
    pen_.background_known = true;
    pen_.background = cell.background;
  }
  sequence[length++] = 'm';
  out.append(sequence, static_cast<std::size_t>(length));
  ++colour_changes_;
}

void ScreenWriter::SetMonochrome(const TerminalCell& cell, std::string& out) {
  // Set only through WriteCell, which has made every cell one of: a glyph lit on dark, a glyph
  // dark on lit (reverse), or a space.
  const bool reverse = cell.uses_background && cell.background != 0;
  const bool bold = cell.uses_foreground && cell.foreground == 2;
  const bool known = pen_.foreground_known;
  if (known && reverse == pen_.reverse && (bold == pen_.bold || !cell.uses_foreground)) return;
  out += "\x1b[0";
  const bool keep_bold = !cell.uses_foreground && known && pen_.bold;
  if (bold || keep_bold) out += ";1";
  if (reverse) out += ";7";
  out += 'm';
  pen_.foreground_known = true;
  pen_.bold = bold || keep_bold;
  pen_.reverse = reverse;
}

int ScreenWriter::WriteCell(const TerminalCell& cell, std::string& out) {
  if (glyphs_ == GlyphSet::kUtf8 && depth_ != ColourDepth::kMonochrome) {
    SetColours(cell, out);
    char bytes[4];
    const int length = EncodeUtf8(cell.glyph, bytes);
    out.append(bytes, static_cast<std::size_t>(length));
    return length;
  }
  TerminalCell shown = cell;
  NarrowGlyph narrow{' ', false, false};
  if (glyphs_ != GlyphSet::kUtf8) {
    narrow = NarrowGlyphOf(cell.glyph, glyphs_);
    if (narrow.solid) {
      // A block as a space in the block's colour.
      shown = {U' ', 0, cell.foreground, false, cell.uses_foreground};
    }
  }
  if (depth_ == ColourDepth::kMonochrome) {
    // Lit or dark, which is all a monochrome cell has: a blank shows its ground, a glyph on a
    // lit ground is drawn in reverse, a glyph as dark as its ground is not seen.
    const bool glyph_lit = shown.uses_foreground && shown.foreground != 0;
    const bool ground_lit = shown.uses_background && shown.background != 0;
    if (shown.uses_foreground && !shown.uses_background) {
      shown = {glyph_lit ? shown.glyph : U' ', shown.foreground, 0, glyph_lit, true};
    } else if (shown.uses_foreground && !glyph_lit && !ground_lit) {
      shown = {U' ', 0, 0, false, true};
    } else if (glyph_lit && ground_lit && (shown.glyph == U'\u2580' || shown.glyph == U'\u2584')) {
      shown = {U' ', 0, shown.background, false, true};  // both halves lit
    }
  }
  SetColours(shown, out);
  if (glyphs_ == GlyphSet::kUtf8) {
    char bytes[4];
    const int length = EncodeUtf8(shown.glyph, bytes);
    out.append(bytes, static_cast<std::size_t>(length));
    return length;
  }
  if (shown.glyph == U' ') narrow = {' ', false, false};
  if (narrow.line_graphics != line_graphics_) {
    out += narrow.line_graphics ? "\x1b(0" : "\x1b(B";
    line_graphics_ = narrow.line_graphics;
  }
  out += narrow.byte;
  return 1;
}

void ScreenWriter::AppendPaletteChanges(std::string& out) {
  // One OSC 4 with every entry that changed: "ESC ] 4 ; c ; rgb:rr/gg/bb ; c ; ... ST".
  static constexpr char kHex[] = "0123456789abcdef";
  bool any = false;
  for (std::size_t c = 0; c < 16; ++c) {
    if (palette_sent_ && sent_palette_[c] == palette_[c]) continue;
    out += any ? ";" : "\x1b]4;";
    any = true;
    AppendNumber(static_cast<int>(c), out);
    out += ";rgb:";
    for (const std::uint8_t level : {palette_[c].red, palette_[c].green, palette_[c].blue}) {
      if (out.back() != ':') out += '/';
      out += kHex[level >> 4];
      out += kHex[level & 15];
    }
  }
  if (any) out += "\x1b\\";
  sent_palette_ = palette_;
  palette_sent_ = true;
}

void ScreenWriter::AppendLeavingPalette(bool redraw, std::string& out) {
  if (!palette_mode_) return;
  if (redraw && valid_ && palette_sent_) {
    // The last screen in the colours its entries show, as plain colours.
    CellGrid plain = shown_;
    for (TerminalCell& cell : plain) {
      for (ColourKey* key : {&cell.foreground, &cell.background}) {
        if ((*key & kPaletteEntry) != 0) *key = KeyOf(sent_palette_[*key & 15], depth_);
      }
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

bool ScreenWriter::Repeatable(const TerminalCell& cell) const {
  return repeat_ == Repeat::kAny || (repeat_ == Repeat::kAscii && cell.glyph < 0x80);
}

void ScreenWriter::WriteRun(const TerminalCell& cell, int column, int last, std::string& out) {
  const int glyph_bytes = WriteCell(cell, out);
  const int repeats = last - column;
  if (repeats > 0 && Repeatable(cell) && repeats * glyph_bytes > RepeatBytes(repeats)) {
    out += "\x1b[";
    AppendNumber(repeats, out);
    out += 'b';
  } else {
    char glyph[4];
    const auto length = static_cast<std::size_t>(glyph_bytes);
    out.copy(glyph, length, out.size() - length);
    for (int k = 0; k < repeats; ++k) out.append(glyph, length);
  }
  // After the last column the terminal may hold the cursor in its pending wrap: the next move
  // places it anew.
  if (last + 1 == machine::kTextColumns) {
    pen_.column_known = false;
  } else {
    pen_.column = last + 1;
  }
}

void ScreenWriter::WriteRunsInOrder(const CellGrid& grid, int row, std::string& out) {
  const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
  for (int k = 0; k < run_count_; ++k) {
    const Run run = runs_[static_cast<std::size_t>(k)];
    MoveTo(run.first, row, out);
    WriteRun(grid[first + static_cast<std::size_t>(run.first)], run.first, run.last, out);
  }
}

void ScreenWriter::WriteRunsByColours(const CellGrid& grid, int row, std::string& out) {
  const auto first = static_cast<std::size_t>(machine::TextCell(0, row));
  const auto cell_of = [&](const Run& run) -> const TerminalCell& { return grid[first + static_cast<std::size_t>(run.first)]; };
  // runs_[0, left) are the runs not yet written, in column order. Each pass writes those that
  // the colours as they stand suit; where none is, the colours change to the leftmost run's.
  int left = run_count_;
  while (left > 0) {
    bool any_suits = false;
    for (int k = 0; k < left && !any_suits; ++k) any_suits = Suits(cell_of(runs_[static_cast<std::size_t>(k)]));
    if (!any_suits) SetColours(cell_of(runs_[0]), out);
    int kept = 0;
    for (int k = 0; k < left; ++k) {
      const Run run = runs_[static_cast<std::size_t>(k)];
      const TerminalCell& cell = cell_of(run);
      if (!Suits(cell)) {
        runs_[static_cast<std::size_t>(kept++)] = run;
        continue;
      }
      MoveTo(run.first, row, out);
      WriteRun(cell, run.first, run.last, out);
    }
    left = kept;
  }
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
    for (int next = column + 1; next < machine::kTextColumns && grid[first + static_cast<std::size_t>(next)].LooksLike(cell); ++next) {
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
  const std::size_t start = out.size();
  const int changes = colour_changes_;
  WriteRunsInOrder(grid, row, out);
  if (!ByColours() || colour_changes_ - changes < 2) return;
  const Pen after_in_order = pen_;
  pen_ = before;
  by_colours_.clear();
  WriteRunsByColours(grid, row, by_colours_);
  if (by_colours_.size() < out.size() - start) {
    out.resize(start);
    out += by_colours_;
  } else {
    pen_ = after_in_order;
  }
}

void ScreenWriter::Render(const CellGrid& grid, const CursorState& cursor, std::string& out, RowMask rows) {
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
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const std::size_t index = first + static_cast<std::size_t>(column);
      if (dirty[static_cast<std::size_t>(column)]) shown_[index] = grid[index];
    }
  }
  if (HasSurround()) PaintSurround(full, out);
  const bool cells_written = out.size() != body;
  if (cursor.visible && (cells_written || !shown_cursor_.visible || cursor.column != shown_cursor_.column ||
                         cursor.row != shown_cursor_.row)) {
    MoveTo(cursor.column, cursor.row, out);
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
}

}  // namespace platform::host::terminal
