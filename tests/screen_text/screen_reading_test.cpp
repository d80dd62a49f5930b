// Screens read as text: a page's art as its words, its frames and bars as nothing, what was
// typed over it as typed, and a screen that is no page as its glyphs.

#include "platform/host/screen_text/screen_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pages/page_list.h"
#include "pages/page_store.h"
#include "platform/host/text/code_page_437.h"
#include "tests/harness/page_screens.h"

namespace {

using harness::ScreenOf;
using platform::host::screen_text::PageLines;
using platform::host::screen_text::ReadScreen;
using platform::host::screen_text::ScreenBytes;
using platform::host::screen_text::WithoutIndent;

TEST(ScreenReading, BlockLettersReadAsTheirWords) {
  struct Case {
    pages::PageId page;
    int row;  // 1-based
    const char* reads;
  };
  const Case cases[] = {
      {pages::TitlePage, 2, "SUX presents"},
      {pages::TitlePage, 4, "NO"},
      {pages::TitlePage, 5, ""},
      {pages::TitlePage, 10, "CARRIER"},
      {pages::TitlePage, 16, ""},  // the bar under the letters
      {pages::TitlePage, 18, "a SUX production for THE SUX BOARD"},
      {pages::IntroPage, 2, "SUX                               Sysops Under eXile"},
      {pages::IntroPage, 10, "Welcome, caller."},
      {pages::LoginPage, 3, "SUX"},
      {pages::LoginPage, 4, "Enter your handle"},
      {pages::MenuPage, 1, "MAIN MENU                                             THE SUX BOARD"},
      {pages::MenuPage, 18, "make your choice"},
      {pages::CreditsPage, 3, "CREDITS"},
      {pages::EpiloguePage, 3, "SO LONG"},
      {pages::TourPage1, 2, "1991                      Somewhere in a bedroom in the suburbs:"},
      {pages::TourPage2, 3, "RING RING RING"},
      {pages::TourPage3, 2, "HA HA HA"},
      {pages::TourPage4, 2, "SUX"},
      {pages::TourPage7, 2, "EXILE"},
      {pages::TourPage8, 3, "ONLINE"},
      {pages::TourPage9, 2, "CALL NOW"},
  };
  for (const Case& c : cases) {
    const auto reading = ReadScreen(ScreenOf(c.page));
    EXPECT_EQ(reading.page, c.page);
    EXPECT_EQ(WithoutIndent(reading.lines[static_cast<std::size_t>(c.row - 1)]), c.reads)
        << pages::kPageList[c.page].display_name << " row " << c.row;
    EXPECT_EQ(reading.lines, PageLines(c.page));
  }
}

TEST(ScreenReading, NoPageReadsWithABlockOrAFrameLeft) {
  for (const auto& [page, source_name, name] : pages::kPageList) {
    for (const std::string& line : PageLines(page)) {
      std::size_t at = 0;
      char32_t c = 0;
      while (platform::host::text::DecodeUtf8(line, at, c)) {
        EXPECT_FALSE(c >= 0x2500 && c <= 0x259F) << name << ": " << line;
      }
      EXPECT_EQ(at, line.size());
      EXPECT_TRUE(line.empty() || line.back() != ' ') << name << ": trailing blanks in '" << line << "'";
    }
  }
}

TEST(ScreenReading, TypedTextReadsAsTypedAndAScreenThatIsNoPageAsItsGlyphs) {
  ScreenBytes login = ScreenOf(pages::LoginPage);
  const std::string name = "Nestor Vago";
  for (std::size_t i = 0; i < name.size(); ++i) login[(3 * 80 + 42 + i) * 2] = static_cast<std::uint8_t>(name[i]);
  EXPECT_EQ(WithoutIndent(ReadScreen(login).lines[3]), "Enter your handle  Nestor Vago");

  ScreenBytes screen{};
  for (std::size_t at = 0; at < screen.size(); at += 2) screen[at] = 0x20;
  screen[0] = 0xDB;  // a full block, no page's
  screen[2] = 0x00;  // blanks of the VGA: 00h and FFh
  screen[4] = 0xFF;
  screen[6] = 0x01;      // the smiling face below 20h
  screen[80 * 2] = 'x';  // row 2
  const auto reading = ReadScreen(screen);
  EXPECT_EQ(reading.page, std::nullopt);
  EXPECT_EQ(reading.lines[0], "█  ☺");
  EXPECT_EQ(reading.lines[1], "x");
  EXPECT_EQ(platform::host::screen_text::PlainText(reading.lines), "█  ☺\nx\n");
}

}  // namespace
