#include "platform/host/screen_text/screen_reading.h"

#include "platform/host/known_pages/page_texts.h"
#include "platform/host/text/code_page_437.h"

namespace platform::host::screen_text {

namespace {

using known_pages::kArtSilent;
using known_pages::kNotArt;
using known_pages::kPageTextCount;
using known_pages::kPageTexts;
using known_pages::PageText;

void Append(char32_t c, std::string& out) {
  char utf8[4];
  out.append(utf8, static_cast<std::size_t>(text::EncodeUtf8(c, utf8)));
}

// Columns `first` to `end` of row `row`, with `page`'s art where the page's own character is on
// the screen; `kept` is set to the length up to the last character that is not a blank.
std::string ReadSpan(const ScreenBytes& screen, const PageText* page, int row, int first, int end, std::size_t& kept) {
  std::string line;
  kept = 0;
  for (int column = first; column < end; ++column) {
    const int cell = machine::TextCell(column, row);
    const std::uint8_t character = screen[machine::CharacterOffset(cell)];
    char32_t reads = text::kCodePage437[character];
    if (page != nullptr && static_cast<std::uint8_t>(page->characters[static_cast<std::size_t>(cell)]) == character) {
      const char32_t art = page->art[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (art == kArtSilent) {
        reads = U' ';
      } else if (art != kNotArt) {
        reads = art;
      }
    }
    if (reads == U'\u00A0') reads = U' ';  // the blank glyph of FFh
    Append(reads, line);
    if (reads != U' ') kept = line.size();
  }
  return line;
}

std::string ReadRow(const ScreenBytes& screen, const PageText* page, int row) {
  std::size_t kept = 0;
  std::string line = ReadSpan(screen, page, row, 0, machine::kTextColumns, kept);
  line.resize(kept);
  return line;
}

const PageText* TextOf(std::optional<int> page) {
  return page && *page >= 0 && *page < kPageTextCount ? &kPageTexts[static_cast<std::size_t>(*page)] : nullptr;
}

ScreenLines ReadLines(const ScreenBytes& screen, const PageText* page) {
  ScreenLines lines;
  for (int row = 0; row < machine::kTextRows; ++row) lines[static_cast<std::size_t>(row)] = ReadRow(screen, page, row);
  return lines;
}

std::array<ScreenLines, kPageTextCount> ReadPages() {
  std::array<ScreenLines, kPageTextCount> pages;
  for (int page = 0; page < kPageTextCount; ++page) {
    const PageText& text = kPageTexts[static_cast<std::size_t>(page)];
    ScreenBytes screen{};
    for (int cell = 0; cell < machine::kTextCells; ++cell) {
      screen[machine::CharacterOffset(cell)] =
          static_cast<std::uint8_t>(text.characters[static_cast<std::size_t>(cell)]);
    }
    pages[static_cast<std::size_t>(page)] = ReadLines(screen, &text);
  }
  return pages;
}

}  // namespace

ScreenReading ReadScreen(const ScreenBytes& screen, std::optional<int> likely) {
  ScreenReading reading;
  reading.page = known_pages::RecognisePage(screen, likely);
  reading.lines = ReadLines(screen, TextOf(reading.page));
  return reading;
}

std::string ReadCells(const ScreenBytes& screen, std::optional<int> page, int row, int first, int end) {
  std::size_t kept = 0;
  return ReadSpan(screen, TextOf(page), row, first, end, kept);
}

const ScreenLines& PageLines(int page) {
  static const std::array<ScreenLines, kPageTextCount> pages = ReadPages();
  return pages[static_cast<std::size_t>(page)];
}

std::string_view WithoutIndent(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

std::string PlainText(const ScreenLines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    const std::string_view words = WithoutIndent(line);
    if (words.empty()) continue;
    text.append(words);
    text += '\n';
  }
  return text;
}

}  // namespace platform::host::screen_text
