#include "platform/host/viewer/document_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/machine/keystrokes.h"

namespace platform::host::viewer {

namespace {

constexpr int kColumns = machine::kTextColumns;
constexpr char kUpArrow = '\x18';  // code page 437's arrows
constexpr char kDownArrow = '\x19';

// `text` into row `row` from column `column` on, cut at the row's end, in `attribute`.
void Put(std::uint8_t* screen, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < kColumns; ++i) {
    const int cell = machine::TextCell(column + static_cast<int>(i), row);
    screen[machine::CharacterOffset(cell)] = static_cast<std::uint8_t>(text[i]);
    screen[machine::AttributeOffset(cell)] = attribute;
  }
}

void FillRow(std::uint8_t* screen, int row, std::uint8_t attribute) {
  Put(screen, row, 0, std::string(kColumns, ' '), attribute);
}

}  // namespace

DocumentView::DocumentView(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::move(lines)) {}

bool DocumentView::Press(std::uint16_t keystroke) {
  const std::uint8_t ascii = machine::KeystrokeAscii(keystroke);
  if (keystroke == machine::kKeyBreak || keystroke == machine::kKeyEscape || ascii == 'q' || ascii == 'Q') {
    return false;
  }
  int wanted = top_;
  switch (keystroke) {
    case machine::kKeyUp: wanted = top_ - 1; break;
    case machine::kKeyDown: wanted = top_ + 1; break;
    case machine::kKeyPageUp: wanted = top_ - kTextRows; break;
    case machine::kKeyPageDown: wanted = top_ + kTextRows; break;
    case machine::kKeyHome: wanted = 0; break;
    case machine::kKeyEnd: wanted = LastTop(); break;
    default: break;
  }
  top_ = std::clamp(wanted, 0, LastTop());
  return true;
}

void DocumentView::Draw(std::uint8_t* text) const {
  FillRow(text, 0, kBarAttribute);
  const std::string title = " " + name_.substr(0, kColumns - 2) + " ";
  Put(text, 0, (kColumns - static_cast<int>(title.size())) / 2, title, kBarAttribute);

  for (int row = 0; row < kTextRows; ++row) {
    FillRow(text, row + 1, kTextAttribute);
    const int line = top_ + row;
    if (line < line_count()) Put(text, row + 1, 0, lines_[static_cast<std::size_t>(line)], kTextAttribute);
  }

  const int last_row = machine::kTextRows - 1;
  FillRow(text, last_row, kBarAttribute);
  Put(text, last_row, 1, std::string("Esc back   ") + kUpArrow + kDownArrow + " PgUp PgDn Home End", kBarAttribute);
  char where[48];
  const int shown_to = std::min(top_ + kTextRows, line_count());
  std::snprintf(where, sizeof where, "lines %d-%d of %d ", line_count() == 0 ? 0 : top_ + 1, shown_to, line_count());
  Put(text, last_row, kColumns - static_cast<int>(std::strlen(where)), where, kBarAttribute);
}

}  // namespace platform::host::viewer
