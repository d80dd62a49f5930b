#include "platform/host/picture/vga_font.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/host/picture/built_in_vga_font.h"

namespace platform::host::picture {
namespace {

bool IsEmpty(const std::array<std::uint8_t, kGlyphRows>& rows) {
  for (std::uint8_t row : rows) {
    if (row != 0) return false;
  }
  return true;
}

TEST(VgaFontTest, EveryCodeWithAShapeHasItsOwnGlyph) {
  const VgaFont& font = SharedVgaFont();
  std::map<std::array<std::uint8_t, kGlyphRows>, int> code_of_shape;
  for (int code = 0; code < 256; ++code) {
    const auto& rows = font.rows[static_cast<std::size_t>(code)];
    if (code == 0x00 || code == 0x20 || code == 0xFF) {
      EXPECT_TRUE(IsEmpty(rows)) << "code " << std::hex << code << " is a blank cell";
      continue;
    }
    EXPECT_FALSE(IsEmpty(rows)) << "code " << std::hex << code << " has no glyph";
    // A code mapped to the wrong character, or to a fallback glyph, would share its shape.
    const auto [found, inserted] = code_of_shape.emplace(rows, code);
    EXPECT_TRUE(inserted) << "codes " << std::hex << found->second << " and " << code << " look alike";
  }
}

TEST(VgaFontTest, GlyphsSitInTheCellAsOnTheVga) {
  const VgaFont& font = SharedVgaFont();
  // Full block: every dot of all 16 rows.
  for (std::uint8_t row : font.rows[0xDB]) EXPECT_EQ(row, 0xFF);
  // Lower half block: rows 7-15, as in the VGA character ROM.
  for (int row = 0; row < kGlyphRows; ++row)
    EXPECT_EQ(font.rows[0xDC][static_cast<std::size_t>(row)], row >= 7 ? 0xFF : 0x00) << row;
  // The single horizontal line runs through all 8 columns of one row.
  int line_rows = 0;
  for (std::uint8_t row : font.rows[0xC4]) {
    if (row == 0) continue;
    EXPECT_EQ(row, 0xFF);
    ++line_rows;
  }
  EXPECT_EQ(line_rows, 1);
  // Capital letters have blank rows above and the descender rows below.
  const auto& letter_a = font.rows['A'];
  EXPECT_EQ(letter_a[0] | letter_a[1] | letter_a[12] | letter_a[13] | letter_a[14] | letter_a[15], 0);
}

// The browser build draws with the table written at build time: it must be the font itself.
TEST(VgaFontTest, BuiltInTableIsTheRasterisedFont) {
  const VgaFont& font = SharedVgaFont();
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(kBuiltInVgaFont.rows[static_cast<std::size_t>(code)], font.rows[static_cast<std::size_t>(code)])
        << "code " << std::hex << code;
  }
}

TEST(VgaFontTest, MissingFontFileIsReported) { EXPECT_THROW(LoadVgaFont("/nonexistent/font.ttf"), FontUnavailable); }

}  // namespace
}  // namespace platform::host::picture
