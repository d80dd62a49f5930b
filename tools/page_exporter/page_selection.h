#pragma once

// Which page an export is about: a page of the compiled store, by its number or the name of its
// source in pages/art, or a page source file of one's own (so artwork can be looked at before it
// is built in).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pages/page_image.h"
#include "pages/page_store.h"

namespace tools::page_exporter {

// The source names of the pages in PageId order, as in pages/art/<name>.page.
inline constexpr std::array<std::string_view, pages::kPageCount> kPageSourceNames = {
    "title", "intro", "menu",  "credits", "login", "epilogue", "tour1", "tour2",
    "tour3", "tour4", "tour5", "tour6",   "tour7", "tour8",    "tour9"};

// The PageId names, for labels.
inline constexpr std::array<std::string_view, pages::kPageCount> kPageIdNames = {
    "TitlePage", "IntroPage", "MenuPage",  "CreditsPage", "LoginPage", "EpiloguePage", "TourPage1", "TourPage2",
    "TourPage3", "TourPage4", "TourPage5", "TourPage6",   "TourPage7", "TourPage8",    "TourPage9"};

// A name from kPageSourceNames or kPageIdNames, a number 0-14, or a path ending in ".page".
// Reports what is wrong on standard error and yields nothing when the page cannot be had.
std::optional<pages::PageImage> SelectPage(std::string_view selection);

}  // namespace tools::page_exporter
