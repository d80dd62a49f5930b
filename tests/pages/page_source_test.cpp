// The page source format: how a valid page maps to the 4000 bytes, and that every kind of
// mistake an artist makes is reported at its line and column.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pages/page_list.h"
#include "tools/page_compiler/page_source.h"

namespace {

using tools::page_compiler::ParsePageSource;

// A valid source: the layers filled with one glyph and colour each, one line per entry.
std::vector<std::string> ValidLines() {
  std::vector<std::string> lines = {"# a comment before the layers", ""};
  const char* const fills[] = {" ", "7", "0", " "};
  const char* const markers[] = {"[glyphs]", "[foreground]", "[background]", "[blink]"};
  for (int layer = 0; layer < 4; ++layer) {
    lines.push_back(markers[layer]);
    for (int row = 0; row < 25; ++row) {
      std::string line = "|";
      for (int column = 0; column < 80; ++column) line += fills[layer];
      lines.push_back(line + "|");
    }
  }
  return lines;
}

// Line numbers of the first row of each layer in ValidLines().
constexpr int kGlyphRow1 = 4;
constexpr int kForegroundRow1 = kGlyphRow1 + 26;
constexpr int kBackgroundRow1 = kForegroundRow1 + 26;
constexpr int kBlinkRow1 = kBackgroundRow1 + 26;

std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Replaces the text at 1-based character column `column` of line `line_number`; the line must
// be ASCII up to that column.
void Overwrite(std::vector<std::string>& lines, int line_number, int column, const std::string& text) {
  lines[static_cast<std::size_t>(line_number - 1)].replace(static_cast<std::size_t>(column - 1), 1, text);
}

TEST(PageSource, MapsGlyphsAndColourLayersToCharacterAndAttributeBytes) {
  auto lines = ValidLines();
  Overwrite(lines, kGlyphRow1, 2, "╔");        // column 1, row 1
  Overwrite(lines, kGlyphRow1 + 24, 81, "█");  // column 80, row 25
  Overwrite(lines, kGlyphRow1 + 1, 3, "☺");    // a glyph from below 20h
  Overwrite(lines, kForegroundRow1, 2, "e");   // lower-case hex
  Overwrite(lines, kForegroundRow1 + 24, 81, "F");
  Overwrite(lines, kBackgroundRow1 + 24, 81, "7");
  Overwrite(lines, kBlinkRow1 + 24, 81, "*");
  const auto page = ParsePageSource(Join(lines, "\r\n"));
  ASSERT_TRUE(page.errors.empty()) << page.errors.front().message;
  EXPECT_EQ(page.image[0], 0xC9);
  EXPECT_EQ(page.image[1], 0x0E);
  EXPECT_EQ(page.image[160 + 2], 0x01);
  EXPECT_EQ(page.image[3], 0x07);
  EXPECT_EQ(page.image[3998], 0xDB);
  EXPECT_EQ(page.image[3999], 0xFF);  // blink, background 7, foreground 15
  EXPECT_EQ(page.image[3996], 0x20);
  EXPECT_EQ(page.image[3997], 0x07);
}

TEST(PageSource, ReportsEachMistakeAtItsLineAndColumn) {
  struct Case {
    const char* what;
    int line;
    int column;
    std::string replacement;
    int expected_line;
    int expected_column;
    const char* message_part;
  };
  const Case cases[] = {
      {"glyph outside code page 437", kGlyphRow1 + 2, 11, "€", kGlyphRow1 + 2, 11, "U+20AC"},
      {"row one cell short", kGlyphRow1 + 3, 5, "", kGlyphRow1 + 3, 81, "79 cells"},
      {"row one cell long", kGlyphRow1 + 3, 5, "▒▒", kGlyphRow1 + 3, 82, "81 cells"},
      {"row without its closing bar", kGlyphRow1 + 4, 82, "", kGlyphRow1 + 4, 82, "ends with '|'"},
      {"foreground not a hex digit", kForegroundRow1 + 5, 40, "G", kForegroundRow1 + 5, 40, "hex digit"},
      {"background above 7", kBackgroundRow1 + 6, 12, "8", kBackgroundRow1 + 6, 12, "0-7"},
      {"blink neither blank nor star", kBlinkRow1, 3, "x", kBlinkRow1, 3, "' ' or '*'"},
      {"text that is neither row nor comment", 2, 1, "oops", 2, 1, "begins with '|'"},
      {"layers out of order", kForegroundRow1 - 1, 2, "background", kForegroundRow1 - 1, 1, "out of order"},
  };
  for (const Case& c : cases) {
    auto lines = ValidLines();
    if (c.line == 2) {
      lines[1] = c.replacement;
    } else if (c.replacement == "background") {
      lines[static_cast<std::size_t>(c.line - 1)] = "[background]";
    } else {
      Overwrite(lines, c.line, c.column, c.replacement);
    }
    const auto page = ParsePageSource(Join(lines));
    ASSERT_FALSE(page.errors.empty()) << c.what;
    const auto& error = page.errors.front();
    EXPECT_EQ(error.line, c.expected_line) << c.what;
    EXPECT_EQ(error.column, c.expected_column) << c.what;
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << c.what << ": " << error.message;
  }
}

TEST(PageSource, ReportsMissingRowsAndLayers) {
  auto lines = ValidLines();
  lines.erase(lines.begin() + kBlinkRow1 - 1, lines.end());  // keep the [blink] marker only
  auto page = ParsePageSource(Join(lines));
  ASSERT_FALSE(page.errors.empty());
  EXPECT_NE(page.errors.front().message.find("[blink] has 0 rows"), std::string::npos) << page.errors.front().message;

  lines = ValidLines();
  lines.resize(static_cast<std::size_t>(kBackgroundRow1 - 2));  // up to the last foreground row
  page = ParsePageSource(Join(lines));
  ASSERT_EQ(page.errors.size(), 1u);
  EXPECT_NE(page.errors.front().message.find("missing [background]"), std::string::npos) << page.errors.front().message;

  lines = ValidLines();
  lines.insert(lines.begin() + kForegroundRow1 - 2, lines[static_cast<std::size_t>(kGlyphRow1)]);
  page = ParsePageSource(Join(lines));
  ASSERT_FALSE(page.errors.empty());
  EXPECT_EQ(page.errors.front().line, kForegroundRow1 - 1);
  EXPECT_NE(page.errors.front().message.find("26th row"), std::string::npos);

  // With nothing but comments, the missing layers are on the last line; with nothing, on line 1.
  const std::pair<const char*, int> sources[] = {{"", 1}, {"\n", 1}, {"# one\n# two\n", 2}};
  for (const auto& [source, line] : sources) {
    page = ParsePageSource(source);
    ASSERT_EQ(page.errors.size(), 1u) << testing::PrintToString(std::string(source));
    EXPECT_EQ(page.errors.front().line, line) << testing::PrintToString(std::string(source));
    EXPECT_EQ(page.errors.front().column, 1);
  }
}

// ValidLines() with an [art] layer after the others.
std::vector<std::string> LinesWithArt() {
  auto lines = ValidLines();
  lines.push_back("# how the page reads");
  lines.push_back("[art]");
  for (int row = 0; row < 25; ++row) lines.push_back("|" + std::string(80, ' ') + "|");
  return lines;
}
constexpr int kArtRow1 = kBlinkRow1 + 27;

TEST(PageSource, TheArtLayerSaysHowCellsReadAndLeavesTheImageAlone) {
  auto lines = LinesWithArt();
  Overwrite(lines, kArtRow1 + 3, 5, "N");  // column 4, row 4
  Overwrite(lines, kArtRow1 + 3, 6, "~");
  Overwrite(lines, kArtRow1 + 24, 81, "é");
  const auto page = ParsePageSource(Join(lines));
  ASSERT_TRUE(page.errors.empty()) << page.errors.front().message;
  EXPECT_EQ(page.art[3].substr(3, 3), U"N~ ");
  EXPECT_EQ(page.art[24][79], U'é');
  EXPECT_EQ(page.art[0], std::u32string(80, U' '));
  EXPECT_EQ(page.image, ParsePageSource(Join(ValidLines())).image);
  EXPECT_EQ(ParsePageSource(Join(ValidLines())).art[3], std::u32string(80, U' ')) << "no layer: no art";

  struct Case {
    const char* what;
    int line;
    int column;
    std::string replacement;
    const char* message_part;
  };
  const Case mistakes[] = {
      {"a control character", kArtRow1 + 2, 9, "\x07", "art reads as text"},
      {"a row one cell short", kArtRow1 + 5, 5, "", "79 cells"},
  };
  for (const Case& c : mistakes) {
    lines = LinesWithArt();
    Overwrite(lines, c.line, c.column, c.replacement);
    const auto mistaken = ParsePageSource(Join(lines));
    ASSERT_FALSE(mistaken.errors.empty()) << c.what;
    EXPECT_EQ(mistaken.errors.front().line, c.line) << c.what;
    EXPECT_NE(mistaken.errors.front().message.find(c.message_part), std::string::npos)
        << c.what << ": " << mistaken.errors.front().message;
  }
  lines = LinesWithArt();
  lines.pop_back();
  const auto short_layer = ParsePageSource(Join(lines));
  ASSERT_FALSE(short_layer.errors.empty());
  EXPECT_NE(short_layer.errors.front().message.find("[art] has 24 rows"), std::string::npos);
}

// Every page of the show as its source has it, and without its art layer: the same image.
TEST(PageSource, EveryPageIsTheSameImageWithoutItsArtLayer) {
  for (const auto& page : pages::kPageList) {
    std::ifstream in(std::string(NOCARRIER_PAGE_ART_DIR) + "/" + std::string(page.source_name) + ".page");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const auto parsed = ParsePageSource(source);
    ASSERT_TRUE(parsed.errors.empty()) << page.display_name;
    const std::size_t art = source.find("\n[art]\n");
    if (art == std::string::npos) continue;
    EXPECT_EQ(ParsePageSource(source.substr(0, art + 1)).image, parsed.image) << page.display_name;
  }
}

TEST(PageSource, ErrorsReadAsFileLineColumn) {
  EXPECT_EQ(tools::page_compiler::FormatPageSourceError("art/menu.page", {12, 34, "bad colour"}),
            "art/menu.page:12:34: bad colour");
}

}  // namespace
