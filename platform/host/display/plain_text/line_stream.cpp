#include "platform/host/display/plain_text/line_stream.h"

#include <vector>

#include "platform/host/known_pages/page_texts.h"

namespace platform::host::display::plain_text {

namespace {

using screen_text::ScreenBytes;

bool SameCells(const ScreenBytes& a, const ScreenBytes& b, int row, int first, int end) {
  for (int column = first; column < end; ++column) {
    const std::size_t at = machine::CharacterOffset(machine::TextCell(column, row));
    if (a[at] != b[at]) return false;
  }
  return true;
}

std::string_view TrimmedEnd(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

void LineStream::EndLine(std::string& out) {
  if (line_row_ < 0) return;
  out += '\n';
  line_row_ = -1;
}

void LineStream::WritePage(int page, std::string& out) {
  const screen_text::ScreenLines& lines = screen_text::PageLines(page);
  // Between the page and what came before, one empty line.
  bool blank_pending = wrote_any_;
  for (const std::string& line : lines) {
    if (line.empty()) {
      blank_pending = wrote_any_;
      continue;
    }
    if (blank_pending) out += '\n';
    blank_pending = false;
    out += line;
    out += '\n';
    wrote_any_ = true;
  }
}

void LineStream::OpenLine(const ScreenBytes& screen, int row, int column, std::string& out) {
  EndLine(out);
  // On a page, what was typed is where the screen differs from it; the page's text before it
  // is the prompt, and the typing follows it after one blank, however far the field is.
  int typed_from = column;
  if (page_) {
    const std::string_view page = known_pages::kPageTexts[static_cast<std::size_t>(*page_)].characters;
    for (int at = 0; at < column; ++at) {
      const int cell = machine::TextCell(at, row);
      if (static_cast<std::uint8_t>(page[static_cast<std::size_t>(cell)]) != screen[machine::CharacterOffset(cell)]) {
        typed_from = at;
        break;
      }
    }
  }
  const std::string prompt = screen_text::ReadCells(screen, page_, row, 0, typed_from);
  const std::string_view words = TrimmedEnd(screen_text::WithoutIndent(prompt));
  out.append(words);
  if (!words.empty() && prompt.back() == ' ') out += ' ';
  out += screen_text::ReadCells(screen, page_, row, typed_from, column);
  line_row_ = row;
  line_column_ = column;
  wrote_any_ = true;
}

void LineStream::Update(const machine::FrameState& frame, std::string& out) {
  const int cursor = frame.cursor_cell < machine::kTextCells ? frame.cursor_cell : -1;
  if (has_screen_ && frame.text == last_screen_ && cursor == last_cursor_) return;
  const int cursor_row = cursor >= 0 ? machine::RowOfCell(cursor) : -1;
  const int cursor_column = cursor >= 0 ? machine::ColumnOfCell(cursor) : 0;
  const bool cursor_moved = !has_screen_ || cursor != last_cursor_;

  screen_text::ScreenReading reading = screen_text::ReadScreen(frame.text, page_);
  if (!has_screen_ || reading.page != page_) {
    EndLine(out);
    page_ = reading.page;
    if (page_) {
      WritePage(*page_, out);
      known_ = screen_text::PageLines(*page_);
    }
  }
  // The rows that changed, the cursor's last: typing there goes on after the others.
  std::vector<int> changed;
  for (int row = 0; row < machine::kTextRows; ++row) {
    if (row != cursor_row && reading.lines[static_cast<std::size_t>(row)] != known_[static_cast<std::size_t>(row)]) {
      changed.push_back(row);
    }
  }
  const bool cursor_row_changed = cursor_row >= 0 && reading.lines[static_cast<std::size_t>(cursor_row)] !=
                                                         known_[static_cast<std::size_t>(cursor_row)];
  for (const int row : changed) {
    const auto r = static_cast<std::size_t>(row);
    known_[r] = reading.lines[r];
    const std::string_view words = screen_text::WithoutIndent(known_[r]);
    if (words.empty() || (page_ && screen_text::PageLines(*page_)[r] == known_[r])) continue;
    EndLine(out);
    out.append(words);
    out += '\n';
    wrote_any_ = true;
  }
  if (cursor_row_changed || (cursor_moved && cursor_row >= 0)) {
    const auto r = static_cast<std::size_t>(cursor_row);
    const bool typing_on =
        line_row_ == cursor_row && has_screen_ && SameCells(frame.text, last_screen_, cursor_row, 0, line_column_);
    if (typing_on && cursor_column >= line_column_) {
      out += screen_text::ReadCells(frame.text, page_, cursor_row, line_column_, cursor_column);
      line_column_ = cursor_column;
    } else if (cursor_row_changed ||
               !TrimmedEnd(screen_text::ReadCells(frame.text, page_, cursor_row, 0, cursor_column)).empty()) {
      // Typing begins on this row, or the cursor was put after text: the line's start.
      OpenLine(frame.text, cursor_row, cursor_column, out);
    } else if (line_row_ != cursor_row) {
      EndLine(out);  // the cursor went to the start of an empty row: a line end
    }
    known_[r] = reading.lines[r];
  }
  has_screen_ = true;
  last_screen_ = frame.text;
  last_cursor_ = cursor;
}

void LineStream::End(std::string& out) {
  EndLine(out);
  has_screen_ = false;
  page_.reset();
}

}  // namespace platform::host::display::plain_text
