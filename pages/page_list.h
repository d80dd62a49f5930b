#pragma once

// Every page of the store in PageId order: its id, the name of its source (pages/art/<name>.page)
// and the name it goes by in labels and exports. The page compiler, the exporter and the tests
// all read this one table.

#include <array>
#include <string_view>

#include "pages/page_store.h"

namespace pages {

struct PageListEntry {
  PageId id;
  std::string_view source_name;
  std::string_view display_name;
};

inline constexpr std::array<PageListEntry, kPageCount> kPageList = {{
    {TitlePage, "title", "TitlePage"},
    {IntroPage, "intro", "IntroPage"},
    {MenuPage, "menu", "MenuPage"},
    {CreditsPage, "credits", "CreditsPage"},
    {LoginPage, "login", "LoginPage"},
    {EpiloguePage, "epilogue", "EpiloguePage"},
    {TourPage1, "tour1", "TourPage1"},
    {TourPage2, "tour2", "TourPage2"},
    {TourPage3, "tour3", "TourPage3"},
    {TourPage4, "tour4", "TourPage4"},
    {TourPage5, "tour5", "TourPage5"},
    {TourPage6, "tour6", "TourPage6"},
    {TourPage7, "tour7", "TourPage7"},
    {TourPage8, "tour8", "TourPage8"},
    {TourPage9, "tour9", "TourPage9"},
}};

constexpr bool PageListIsInPageIdOrder() {
  for (int i = 0; i < kPageCount; ++i) {
    if (kPageList[static_cast<std::size_t>(i)].id != i) return false;
  }
  return true;
}
static_assert(PageListIsInPageIdOrder(), "kPageList[i] must be the page with PageId i");

}  // namespace pages
