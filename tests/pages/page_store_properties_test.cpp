// The properties of the compiled pages that the scenes and effects rely on: the blank cells the
// login scene and the menu entry type into, where blinking is allowed, and the colours that the
// fades and the raster bar depend on.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "pages/page_list.h"
#include "pages/page_store.h"

namespace {

using pages::PageId;
using pages::PageStore;

constexpr std::uint8_t kBlankAttribute = 0x0F;

std::uint8_t Character(PageId page, int column, int row) {
  return PageStore[page][static_cast<std::size_t>(160 * (row - 1) + 2 * (column - 1))];
}
std::uint8_t Attribute(PageId page, int column, int row) {
  return PageStore[page][static_cast<std::size_t>(160 * (row - 1) + 2 * (column - 1) + 1)];
}
int Foreground(std::uint8_t attribute) { return attribute & 0x0F; }
int Background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
bool Blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

std::string RowText(PageId page, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += static_cast<char>(Character(page, column, row));
  return text;
}

void ExpectBlankRun(PageId page, int column, int row, int cells) {
  for (int c = column; c < column + cells; ++c) {
    EXPECT_EQ(Character(page, c, row), 0x20) << "column " << c << " row " << row;
    EXPECT_EQ(Attribute(page, c, row), kBlankAttribute) << "column " << c << " row " << row;
  }
}

// The 60,000 bytes of the store as they were before the page sources said how they read (the
// art layer): that annotation changes no byte the program shows. FNV-1a, 64 bits. A page redrawn
// on purpose changes this figure with it.
TEST(PageStoreProperties, TheImagesAreTheOnesTheProgramShowedBeforeTheirArtWasAnnotated) {
  std::uint64_t hash = 0xCBF29CE484222325;
  for (const pages::PageImage& image : PageStore) {
    for (const std::uint8_t byte : image) hash = (hash ^ byte) * 0x100000001B3;
  }
  EXPECT_EQ(hash, 0x63A34DDCA4C45A6Cu);
}

TEST(PageStoreProperties, BackgroundZeroFillsMoreThanThreeQuartersAndOnlyAllowedOthersAppear) {
  const std::set<int> allowed = {0, 1, 3, 6, 7};
  for (const auto& [page, source_name, name] : pages::kPageList) {
    int background_zero = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const int background = Background(Attribute(page, column, row));
        background_zero += background == 0;
        EXPECT_TRUE(allowed.count(background))
            << name << " column " << column << " row " << row << " background " << background;
      }
    }
    EXPECT_GT(background_zero * 4, 2000 * 3) << name;
  }
}

TEST(PageStoreProperties, BlinkOnlyInOneMenuRowAndTheLastTwoTourPages) {
  for (const auto& [page, source_name, name] : pages::kPageList) {
    std::set<int> blinking_rows;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (Blinks(Attribute(page, column, row))) blinking_rows.insert(row);
      }
    }
    switch (page) {
      case pages::MenuPage: EXPECT_EQ(blinking_rows.size(), 1u); break;
      case pages::TourPage8:
      case pages::TourPage9: EXPECT_FALSE(blinking_rows.empty()) << name; break;
      default: EXPECT_TRUE(blinking_rows.empty()) << name;
    }
  }
}

TEST(PageStoreProperties, LoginFormLeavesBlankEveryCellTheSceneTypesInto) {
  const PageId login = pages::LoginPage;
  // The prompts end at column 42, right before the user name and password.
  EXPECT_NE(Character(login, 42, 4), 0x20);
  EXPECT_NE(Character(login, 42, 5), 0x20);
  // The three information fields are labelled to the left of column 20.
  for (int row = 7; row <= 9; ++row) {
    EXPECT_NE(RowText(login, row).substr(0, 19).find_first_not_of(' '), std::string::npos) << "row " << row;
  }
  struct Field {
    int column, row, cells;
  };
  for (const Field field : {Field{43, 4, 11}, Field{43, 5, 5}, Field{20, 7, 5}, Field{20, 8, 1}, Field{20, 9, 9},
                            Field{1, 15, 80}, Field{1, 17, 80}, Field{1, 19, 80}}) {
    ExpectBlankRun(login, field.column, field.row, field.cells);
  }
}

TEST(PageStoreProperties, MenuOffersTheSixChoicesAndAFramedEntryBox) {
  const PageId menu = pages::MenuPage;
  const char* const choices[] = {"SUX1.DAT  Who we are",        "SUX2.DAT  The rules", "SUX3.DAT  Greetings",
                                 "SUX4.DAT  How to get access", "Take the tour",       "Leave"};
  for (int n = 1; n <= 6; ++n) {
    bool found = false;
    for (int row = 1; row <= 25 && !found; ++row) {
      const std::string text = RowText(menu, row);
      const auto wording = text.find(choices[n - 1]);
      found =
          wording != std::string::npos && text.substr(0, wording).find(static_cast<char>('0' + n)) != std::string::npos;
    }
    EXPECT_TRUE(found) << "choice " << n << " " << choices[n - 1];
  }
  ExpectBlankRun(menu, 75, 18, 4);
  const std::uint8_t frame = Character(menu, 79, 18);
  EXPECT_TRUE(frame >= 0xB3 && frame <= 0xDA) << "column 79 of row 18 holds " << int{frame};
  const std::uint8_t left = Character(menu, 74, 18);
  EXPECT_TRUE(left >= 0xB3 && left <= 0xDA) << "column 74 of row 18 holds " << int{left};
}

TEST(PageStoreProperties, TitleIsDrawnOnlyInColoursThatGoBlackUnderTheRasterBar) {
  const std::set<int> foregrounds = {3, 7, 8, 11, 15};
  const std::set<int> backgrounds = {0, 3, 7};
  int on_three = 0;
  int on_seven = 0;
  int lit_glyphs = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t attribute = Attribute(pages::TitlePage, column, row);
      EXPECT_TRUE(backgrounds.count(Background(attribute))) << "column " << column << " row " << row;
      on_three += Background(attribute) == 3;
      on_seven += Background(attribute) == 7;
      // Colour 0 is the one the band lights: its glyphs must stand on another background to be seen
      // at all, and there the band shows through the letter's shape.
      if (Foreground(attribute) == 0) {
        EXPECT_NE(Background(attribute), 0) << "column " << column << " row " << row;
        lit_glyphs += Character(pages::TitlePage, column, row) != 0x20;
      } else {
        EXPECT_TRUE(foregrounds.count(Foreground(attribute))) << "column " << column << " row " << row;
      }
    }
  }
  EXPECT_GT(on_three, 0);
  EXPECT_GT(on_seven, 0);
  EXPECT_GE(lit_glyphs, 10);
}

}  // namespace
