// How the exporter finds the page it is asked for.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pages/page_store.h"
#include "tools/page_exporter/page_selection.h"

namespace {

using tools::page_exporter::SelectPage;

TEST(PageSelection, FindsStorePagesByNumberSourceNameAndPageIdName) {
  const struct {
    const char* selection;
    int page;
  } cases[] = {{"0", pages::TitlePage},     {"14", pages::TourPage9},        {"menu", pages::MenuPage},
               {"tour3", pages::TourPage3}, {"LoginPage", pages::LoginPage}, {"EpiloguePage", pages::EpiloguePage}};
  for (const auto& c : cases) {
    const auto page = SelectPage(c.selection);
    ASSERT_TRUE(page.has_value()) << c.selection;
    EXPECT_EQ(*page, pages::PageStore[c.page]) << c.selection;
  }
}

TEST(PageSelection, RefusesWhatNamesNoPage) {
  for (const char* selection : {"15", "-1", "2x", "", "Menu", "missing-file.page"}) {
    EXPECT_FALSE(SelectPage(selection).has_value()) << selection;
  }
}

TEST(PageSelection, ReadsAPageSourceFileAsTheCompilerWould) {
  const auto page = SelectPage(std::string(NOCARRIER_PAGE_ART_DIR) + "/credits.page");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, pages::PageStore[pages::CreditsPage]);
}

}  // namespace
