// The VGA picture fitted into the cell area's pixels, as colour numbers, whole or a band of rows.

#include <gtest/gtest.h>

#include "platform/host/display/terminal/graphics/indexed_image.h"
#include "platform/host/display/terminal/graphics/picture_scale.h"

namespace platform::host::display::terminal::graphics {
namespace {

// Each pixel's red is its column or its row (a picture of at most 256 of either), blue 200:
// where a pixel came from can be read back.
picture::Image Numbered(int width, int height, bool by_row) {
  picture::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgb.push_back(static_cast<std::uint8_t>(by_row ? y : x));
      image.rgb.push_back(0);
      image.rgb.push_back(200);
    }
  }
  return image;
}

std::uint32_t At(const IndexedImage& image, int x, int y) {
  return image.colours.at(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
}

// Output rows `rows` of `picture` fitted by `scaler` (its sizes set), read back as colours.
IndexedImage Fit(const PictureScaler& scaler, const picture::Image& picture, OutputRows rows) {
  ColourNumbers numbers;
  IndexedImage indexed;
  IndexColours(picture, numbers, indexed);
  IndexedImage out;
  out.width = scaler.width();
  out.height = rows.end - rows.first;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  scaler.Scale(indexed.pixels.data(), rows, numbers.NumberOf(0u), out.pixels.data());
  out.colours = indexed.colours;
  return out;
}

IndexedImage ScaleWhole(PictureScaler& scaler, const picture::Image& picture, int width, int height) {
  scaler.SetSizes(picture.width, picture.height, width, height);
  return Fit(scaler, picture, {0, height});
}

TEST(PictureScale, WholeStepsInACentred4To3Box) {
  PictureScaler scaler;
  // 8x8 holds an 8x6 box: one black row above and below, each picture pixel 2x2.
  for (const bool by_row : {false, true}) {
    const IndexedImage out = ScaleWhole(scaler, Numbered(4, 3, by_row), 8, 8);
    ASSERT_EQ(out.width, 8);
    ASSERT_EQ(out.height, 8);
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(out, x, 0), 0u) << x;
      EXPECT_EQ(At(out, x, 7), 0u) << x;
      for (int y = 1; y < 7; ++y) {
        EXPECT_EQ(At(out, x, y), static_cast<std::uint32_t>((by_row ? (y - 1) / 2 : x / 2) << 16 | 200))
            << x << "," << y;
      }
    }
  }
}

TEST(PictureScale, OtherSizesKeepEveryLevelAndTheOrder) {
  struct Case {
    int picture_width, picture_height, width, height;
    int box_left, box_top, box_width, box_height;
  };
  const Case cases[] = {
      {200, 100, 720, 450, 60, 0, 600, 450},  // a wide cell area: black columns at the sides
      {200, 100, 90, 200, 0, 66, 90, 67},     // a tall one: black rows
      {160, 120, 160, 120, 0, 0, 160, 120},   // the same size: a copy
  };
  PictureScaler scaler;
  for (const Case& c : cases) {
    for (const bool by_row : {false, true}) {
      const IndexedImage out =
          ScaleWhole(scaler, Numbered(c.picture_width, c.picture_height, by_row), c.width, c.height);
      ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
      const int steps = by_row ? c.height : c.width, picture_steps = by_row ? c.picture_height : c.picture_width;
      const int box_steps = by_row ? c.box_height : c.box_width;
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const bool inside =
              x >= c.box_left && x < c.box_left + c.box_width && y >= c.box_top && y < c.box_top + c.box_height;
          ASSERT_EQ(At(out, x, y) & 0xFF, inside ? 200u : 0u) << c.width << "x" << c.height << " at " << x << "," << y;
        }
      }
      // Nearest neighbour: only picture pixels, in order, none skipped when enlarging.
      int previous = -1;
      for (int step = 0; step < steps; ++step) {
        const std::uint32_t colour = by_row ? At(out, c.box_left, step) : At(out, step, c.box_top);
        if ((colour & 0xFF) == 0) continue;
        const int source = static_cast<int>(colour >> 16);
        EXPECT_GE(source, previous);
        if (box_steps >= picture_steps && previous >= 0) {
          EXPECT_LE(source, previous + 1);
        }
        previous = source;
      }
    }
  }
}

TEST(PictureScale, ABandIsTheSameRowsAsTheWholeFromThePictureRowsItShows) {
  // 736x416 into 720x450 (9x18 cells): rows repeated unevenly, black columns at the sides.
  const picture::Image picture = Numbered(200, 240, true);
  PictureScaler scaler;
  const IndexedImage whole = ScaleWhole(scaler, picture, 300, 330);
  const picture::ImageRows changed[] = {{0, 1}, {17, 18}, {100, 131}, {239, 240}, {0, 240}};
  for (const picture::ImageRows rows : changed) {
    const OutputRows band = scaler.RowsShowing(rows);
    ASSERT_FALSE(band.empty());
    // Exactly the rows that show a changed picture row, and nothing outside them.
    for (int y = 0; y < whole.height; ++y) {
      const std::uint32_t colour = At(whole, 150, y);
      const bool shows_changed = (colour & 0xFF) != 0 && static_cast<int>(colour >> 16) >= rows.first &&
                                 static_cast<int>(colour >> 16) < rows.end;
      EXPECT_EQ(shows_changed, y >= band.first && y < band.end) << y;
    }
    // Made on its own from only the picture rows it shows (the others spoilt), it is the same.
    const picture::ImageRows needed = scaler.PictureRowsOf(band);
    EXPECT_LE(needed.first, rows.first);
    EXPECT_GE(needed.end, rows.end);
    picture::Image spoilt = picture;
    for (int y = 0; y < picture.height; ++y) {
      // Another row's colour: the picture keeps its 240 colours.
      if (y < needed.first || y >= needed.end)
        spoilt.rgb[static_cast<std::size_t>(y) * 600] = static_cast<std::uint8_t>((y + 1) % 240);
    }
    const IndexedImage part = Fit(scaler, spoilt, band);
    ASSERT_EQ(part.height, band.end - band.first);
    for (int y = band.first; y < band.end; ++y) {
      for (int x = 0; x < whole.width; ++x) ASSERT_EQ(At(part, x, y - band.first), At(whole, x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
