#include "platform/host/known_pages/page_recognition.h"

#include "platform/host/known_pages/page_texts.h"

namespace platform::host::known_pages {

namespace {

bool Blank(std::uint8_t character) { return character == 0x20 || character == 0x00 || character == 0xFF; }

// The cells in which `screen` differs from the page, or -1 when a character of the page is not
// on the screen.
int CellsTypedOver(std::span<const std::uint8_t, machine::kTextPageBytes> screen, const PageText& page) {
  int typed_over = 0;
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    const auto on_page = static_cast<std::uint8_t>(page.characters[static_cast<std::size_t>(cell)]);
    const std::uint8_t on_screen = screen[machine::CharacterOffset(cell)];
    if (on_page == on_screen) continue;
    if (!Blank(on_page) || ++typed_over > kMostCellsTypedOver) return -1;
  }
  return typed_over;
}

}  // namespace

std::optional<int> RecognisePage(std::span<const std::uint8_t, machine::kTextPageBytes> screen,
                                 std::optional<int> likely) {
  if (likely && *likely >= 0 && *likely < kPageTextCount &&
      CellsTypedOver(screen, kPageTexts[static_cast<std::size_t>(*likely)]) >= 0) {
    return likely;
  }
  std::optional<int> best;
  int best_typed_over = kMostCellsTypedOver + 1;
  for (int page = 0; page < kPageTextCount; ++page) {
    const int typed_over = CellsTypedOver(screen, kPageTexts[static_cast<std::size_t>(page)]);
    if (typed_over >= 0 && typed_over < best_typed_over) {
      best = page;
      best_typed_over = typed_over;
    }
  }
  return best;
}

}  // namespace platform::host::known_pages
