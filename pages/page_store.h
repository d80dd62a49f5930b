#pragma once

// The 15 pages built into the program, in PageId order; compiled from pages/art at build time.

#include "pages/page_image.h"

namespace pages {

enum PageId : int {
  TitlePage = 0,
  IntroPage = 1,
  MenuPage = 2,
  CreditsPage = 3,
  LoginPage = 4,
  EpiloguePage = 5,
  TourPage1 = 6,
  TourPage2 = 7,
  TourPage3 = 8,
  TourPage4 = 9,
  TourPage5 = 10,
  TourPage6 = 11,
  TourPage7 = 12,
  TourPage8 = 13,
  TourPage9 = 14,
};

inline constexpr int kPageCount = 15;

extern const PageImage PageStore[kPageCount];

}  // namespace pages
