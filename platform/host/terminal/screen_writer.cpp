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
  position_known_ = false;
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
  if (position_known_ && row == row_ && column == column_) return;
  if (position_known_ && row == row_ && column > column_) {
    out += "\x1b[";
    if (column - column_ > 1) AppendNumber(column - column_, out);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(origin_row_ + row + 1, out);
    out += ';';
    AppendNumber(origin_column_ + column + 1, out);
    out += 'H';
  }
  position_known_ = true;
  column_ = column;
  row_ = row;
}

void ScreenWriter::AppendColour(bool foreground, ColourKey key, std::string& out) const {
  const bool entry = (key & kPaletteEntry) != 0;
  if (entry) key &= 15;
  if (depth_ == ColourDepth::kAnsi16 || entry) {
    // 30-37 and 40-47, the bright ones 90-97 and 100-107.
    const int base = (foreground ? 30 : 40) + (key >= 8 ? 60 : 0);
    AppendNumber(base + static_cast<int>(key % 8), out);
    return;
  }
  out += foreground ? "38;" : "48;";
  if (depth_ == ColourDepth::kTrueColour) {
    out += "2;";
    AppendNumber(static_cast<int>(key >> 16), out);
    out += ';';
    AppendNumber(static_cast<int>((key >> 8) & 0xFF), out);
    out += ';';
    AppendNumber(static_cast<int>(key & 0xFF), out);
  } else if (depth_ == ColourDepth::kPalette256) {
    out += "5;";
    AppendNumber(static_cast<int>(key), out);
  }
}

void ScreenWriter::SetColours(const TerminalCell& cell, std::string& out) {
  if (depth_ == ColourDepth::kMonochrome) {
    SetMonochrome(cell, out);
    return;
  }
  const bool set_foreground = cell.uses_foreground && (!foreground_known_ || foreground_ != cell.foreground);
  const bool set_background = cell.uses_background && (!background_known_ || background_ != cell.background);
  if (!set_foreground && !set_background) return;
  out += "\x1b[";
  if (set_foreground) {
    AppendColour(true, cell.foreground, out);
    foreground_known_ = true;
    foreground_ = cell.foreground;
  }
  if (set_background) {
    if (set_foreground) out += ';';
    AppendColour(false, cell.background, out);
    background_known_ = true;
    background_ = cell.background;
  }
  out += 'm';
}

void ScreenWriter::SetMonochrome(const TerminalCell& cell, std::string& out) {
  // Set only through WriteCell, which has made every cell one of: a glyph lit on dark, a glyph
  // dark on lit (reverse), or a space.
  const bool reverse = cell.uses_background && cell.background != 0;
  const bool bold = cell.uses_foreground && cell.foreground == 2;
  const bool known = foreground_known_;
  if (known && reverse == reverse_ && (bold == bold_ || !cell.uses_foreground)) return;
  out += "\x1b[0";
  const bool keep_bold = !cell.uses_foreground && known && bold_;
  if (bold || keep_bold) out += ";1";
  if (reverse) out += ";7";
  out += 'm';
  foreground_known_ = true;
  bold_ = bold || keep_bold;
  reverse_ = reverse;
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

void ScreenWriter::Render(const CellGrid& grid, const CursorState& cursor, std::string& out, RowMask rows) {
  const std::size_t start = out.size();
  if (synchronized_output_) out += kBeginUpdate;
  const std::size_t body = out.size();
  const bool full = !valid_;
  if (full) {
    out += kResetAndClear;
    out += kUnderlineCursor;
    foreground_known_ = background_known_ = false;
    position_known_ = false;
  }
  if (palette_mode_) AppendPaletteChanges(out);
  for (int row = 0; row < machine::kTextRows; ++row) {
    if (!full && (rows & RowMask{1} << row) == 0) continue;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const auto index = static_cast<std::size_t>(machine::TextCell(column, row));
      const TerminalCell& cell = grid[index];
      if (!full && cell.LooksLike(shown_[index])) continue;
      MoveTo(column, row, out);
      const int glyph_bytes = WriteCell(cell, out);
      shown_[index] = cell;
      if (repeat_ == Repeat::kAny || (repeat_ == Repeat::kAscii && cell.glyph < 0x80)) {
        // The cells after it that look the same, up to the last of them that needs writing:
        // repeated when the count is shorter than the characters.
        int last = column;
        for (int next = column + 1; next < machine::kTextColumns && grid[index + static_cast<std::size_t>(next - column)].LooksLike(cell); ++next) {
          if (full || !cell.LooksLike(shown_[index + static_cast<std::size_t>(next - column)])) last = next;
        }
        // Some terminals (libvterm) take a repeat that stops one short of the last column into
        // the pending wrap: such a run stops a cell earlier.
        if (last == machine::kTextColumns - 2) --last;
        const int repeats = last - column;
        const int repeat_bytes = 3 + (repeats >= 100 ? 3 : repeats >= 10 ? 2 : 1);  // ESC [ n b
        if (repeats > 0 && repeats * glyph_bytes > repeat_bytes) {
          out += "\x1b[";
          AppendNumber(repeats, out);
          out += 'b';
          for (int k = 1; k <= repeats; ++k) shown_[index + static_cast<std::size_t>(k)] = grid[index + static_cast<std::size_t>(k)];
          column_ += repeats;
          column = last;
        }
      }
      // After the last column the terminal may hold the cursor in its pending wrap: place it
      // anew for whatever comes next.
      if (column + 1 == machine::kTextColumns) {
        position_known_ = false;
      } else {
        ++column_;
      }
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
