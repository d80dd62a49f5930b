// Which page a screen shows: every page as itself, with what the show types into it, and
// nothing for a screen that is no page.

#include "platform/host/known_pages/page_recognition.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pages/page_list.h"
#include "pages/page_store.h"
#include "platform/host/known_pages/page_texts.h"
#include "tests/harness/page_screens.h"

namespace {

using harness::ScreenOf;
using platform::host::known_pages::kPageTexts;
using platform::host::known_pages::RecognisePage;
using platform::host::known_pages::ScreenBytes;

void Type(ScreenBytes& screen, int column, int row, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen[static_cast<std::size_t>(((row - 1) * 80 + column - 1 + static_cast<int>(i)) * 2)] =
        static_cast<std::uint8_t>(text[i]);
  }
}

TEST(PageRecognition, EveryPageIsItselfWhateverWasShownBefore) {
  for (const auto& [page, source_name, name] : pages::kPageList) {
    EXPECT_EQ(kPageTexts[static_cast<std::size_t>(page)].name, source_name);
    EXPECT_EQ(RecognisePage(ScreenOf(page)), page) << name;
    for (int before = 0; before < pages::kPageCount; ++before) {
      EXPECT_EQ(RecognisePage(ScreenOf(page), before), page) << name << " after " << before;
    }
  }
}

TEST(PageRecognition, TypedFieldsKeepThePageAndAnythingElseIsNone) {
  ScreenBytes login = ScreenOf(pages::LoginPage);
  Type(login, 43, 4, "Nestor Vago");
  Type(login, 7, 15, "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!");
  Type(login, 7, 17, "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !");
  Type(login, 1, 19, "NO CARRIER");
  EXPECT_EQ(RecognisePage(login), pages::LoginPage);

  ScreenBytes menu = ScreenOf(pages::MenuPage);
  Type(menu, 75, 18, "5");
  EXPECT_EQ(RecognisePage(menu), pages::MenuPage);

  struct Case {
    const char* what;
    ScreenBytes screen;
  };
  ScreenBytes blank{};
  for (std::size_t at = 0; at < blank.size(); at += 2) blank[at] = ' ';
  ScreenBytes word_changed = ScreenOf(pages::IntroPage);
  Type(word_changed, 7, 10, "W");  // "Welcome" with a letter of the page's own replaced
  ScreenBytes typed_all_over = ScreenOf(pages::LoginPage);
  for (int row = 15; row <= 24; ++row) Type(typed_all_over, 1, row, std::string(30, 'x'));
  const Case none[] = {{"a cleared screen", blank},
                       {"a page with one of its letters changed", word_changed},
                       {"a page typed over in 300 of its blank cells", typed_all_over}};
  for (const Case& c : none) EXPECT_EQ(RecognisePage(c.screen), std::nullopt) << c.what;
}

}  // namespace
