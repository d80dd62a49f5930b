#include "platform/host/viewer/document_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"

namespace platform::host::viewer {
namespace {

using machine::kTextColumns;

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string Row(const std::uint8_t* text, int row) {
  std::string characters;
  for (int column = 0; column < kTextColumns; ++column) {
    characters.push_back(static_cast<char>(text[machine::CharacterOffset(machine::TextCell(column, row))]));
  }
  return characters.substr(0, characters.find_last_not_of(' ') + 1);
}

TEST(DocumentViewTest, KeysMoveThroughTheDocumentWithinItsEnds) {
  struct Case {
    int lines;
    std::vector<std::uint16_t> keys;
    int top;
  };
  const std::uint16_t down = machine::kKeyDown, up = machine::kKeyUp, page_down = machine::kKeyPageDown,
                      page_up = machine::kKeyPageUp, home = machine::kKeyHome, end = machine::kKeyEnd;
  const Case cases[] = {
      {101, {down, down}, 2},
      {101, {down, up, up}, 0},  // not above the first line
      {101, {page_down}, 23},
      {101, {page_down, page_down, page_down, page_down, page_down}, 78},  // the last screenful, not past it
      {101, {end}, 78},
      {101, {end, page_up}, 55},
      {101, {end, down}, 78},
      {101, {end, home}, 0},
      {101, {page_down, machine::KeystrokeForCharacter('x'), machine::kKeyEnter}, 23},  // other keys do nothing
      {10, {page_down, end, down}, 0},                                                  // all of it on one screen
      {0, {end, page_down}, 0},
  };
  for (const Case& c : cases) {
    DocumentView view("sux1.dat", Numbered(c.lines));
    for (const std::uint16_t key : c.keys) EXPECT_TRUE(view.Press(key));
    EXPECT_EQ(view.top(), c.top) << c.lines << " lines, " << c.keys.size() << " keys";
  }
}

TEST(DocumentViewTest, EscQAndBreakClose) {
  for (const std::uint16_t key : {machine::kKeyEscape, machine::KeystrokeForCharacter('q'),
                                  machine::KeystrokeForCharacter('Q'), machine::kKeyBreak}) {
    DocumentView view("sux1.dat", Numbered(3));
    EXPECT_FALSE(view.Press(key)) << key;
  }
}

TEST(DocumentViewTest, TheScreenHasTheNameTheLinesShownAndTheKeys) {
  DocumentView view("sux1.dat", Numbered(101));
  view.Press(machine::kKeyPageDown);
  std::uint8_t text[machine::kTextPageBytes];
  view.Draw(text);
  EXPECT_EQ(Row(text, 0), std::string(35, ' ') + " sux1.dat");
  EXPECT_EQ(Row(text, 1), "line 24");
  EXPECT_EQ(Row(text, 23), "line 46");
  const std::string status = Row(text, 24);
  EXPECT_EQ(status.substr(0, 12), " Esc back   ");
  EXPECT_EQ(status.substr(status.size() - 18), "lines 24-46 of 101");
  // Bars in black on grey, the text in grey on blue, and no attribute with the blink bit.
  for (int row = 0; row < machine::kTextRows; ++row) {
    const std::uint8_t expected =
        row == 0 || row == machine::kTextRows - 1 ? DocumentView::kBarAttribute : DocumentView::kTextAttribute;
    for (int column = 0; column < kTextColumns; ++column) {
      ASSERT_EQ(text[machine::AttributeOffset(machine::TextCell(column, row))], expected) << row << "," << column;
    }
  }

  DocumentView short_one("empty.dat", {});
  short_one.Draw(text);
  EXPECT_EQ(Row(text, 1), "");
  const std::string empty_status = Row(text, 24);
  EXPECT_EQ(empty_status.substr(empty_status.size() - 14), "lines 0-0 of 0");
}

}  // namespace
}  // namespace platform::host::viewer
