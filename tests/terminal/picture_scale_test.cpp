// The VGA picture fitted into the cell area's pixels.

#include <gtest/gtest.h>

#include "platform/host/terminal/graphics/picture_scale.h"

namespace platform::host::terminal::graphics {
namespace {

// Each pixel's red is its column, green its row: where a pixel came from can be read back.
pixels::Image Numbered(int width, int height) {
  pixels::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgb.push_back(static_cast<std::uint8_t>(x));
      image.rgb.push_back(static_cast<std::uint8_t>(y));
      image.rgb.push_back(200);
    }
  }
  return image;
}

const std::uint8_t* At(const pixels::Image& image, int x, int y) { return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3]; }

TEST(PictureScale, WholeStepsInACentred4To3Box) {
  PictureScaler scaler;
  pixels::Image out;
  // 8x8 holds an 8x6 box: one black row above and below, each picture pixel 2x2.
  scaler.Scale(Numbered(4, 3), 8, 8, out);
  ASSERT_EQ(out.width, 8);
  ASSERT_EQ(out.height, 8);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(At(out, x, 0)[2], 0) << x;
    EXPECT_EQ(At(out, x, 7)[2], 0) << x;
    for (int y = 1; y < 7; ++y) {
      EXPECT_EQ(At(out, x, y)[0], x / 2) << x << "," << y;
      EXPECT_EQ(At(out, x, y)[1], (y - 1) / 2) << x << "," << y;
      EXPECT_EQ(At(out, x, y)[2], 200);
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
    pixels::Image out;
    scaler.Scale(Numbered(c.picture_width, c.picture_height), c.width, c.height, out);
    ASSERT_EQ(out.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
    for (int y = 0; y < c.height; ++y) {
      int previous_column = -1;
      for (int x = 0; x < c.width; ++x) {
        const bool inside = x >= c.box_left && x < c.box_left + c.box_width && y >= c.box_top && y < c.box_top + c.box_height;
        ASSERT_EQ(At(out, x, y)[2], inside ? 200 : 0) << c.width << "x" << c.height << " at " << x << "," << y;
        if (!inside) continue;
        // Nearest neighbour: only picture pixels, left to right, none skipped when enlarging.
        const int column = At(out, x, y)[0];
        EXPECT_GE(column, previous_column);
        if (c.box_width >= c.picture_width && previous_column >= 0) {
          EXPECT_LE(column, previous_column + 1);
        }
        previous_column = column;
      }
    }
  }
}

}  // namespace
}  // namespace platform::host::terminal::graphics
