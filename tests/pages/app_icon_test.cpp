// The program's icon: resampling by area, and the title's lettering inside the square.

#include "tools/page_exporter/app_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pages/page_store.h"
#include "platform/host/picture/vga_renderer.h"
#include "tools/page_exporter/page_frame.h"

namespace {

namespace picture = platform::host::picture;
using tools::page_exporter::DrawAppIcon;
using tools::page_exporter::ScaleImage;

picture::Image Grey(int width, int height, const std::vector<std::uint8_t>& levels) {
  picture::Image image{width, height, {}};
  for (std::uint8_t level : levels) image.rgb.insert(image.rgb.end(), {level, level, level});
  return image;
}

std::vector<int> Levels(const picture::Image& image) {
  std::vector<int> levels;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) levels.push_back(image.rgb[i]);
  return levels;
}

TEST(AppIcon, EachPixelIsTheMeanOfTheAreaItCovers) {
  const struct {
    picture::Image source;
    int width, height;
    std::vector<int> levels;
  } cases[] = {
      {Grey(4, 1, {0, 255, 0, 255}), 2, 1, {128, 128}},
      {Grey(3, 3, {0, 0, 0, 255, 255, 255, 0, 0, 0}), 1, 1, {85}},  // a thin line stays as a shade
      {Grey(3, 1, {0, 90, 180}), 2, 1, {30, 150}},                  // a pixel split between two
      {Grey(2, 1, {10, 200}), 4, 1, {10, 10, 200, 200}},
      {Grey(2, 1, {0, 90}), 3, 1, {0, 45, 90}},
  };
  for (const auto& c : cases) {
    const picture::Image scaled = ScaleImage(c.source, c.width, c.height);
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    EXPECT_EQ(Levels(scaled), c.levels);
  }
}

TEST(AppIcon, TheLetteringSitsInTheMiddleOfABlackSquare) {
  auto frame = std::make_unique<platform::machine::Frame>();
  tools::page_exporter::BuildPageFrame(pages::PageStore[pages::TitlePage], *frame);
  picture::Image title;
  picture::RenderFrame(*frame, title);
  for (int size : {64, 256}) {
    const picture::Image icon = DrawAppIcon(title, size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    auto lit = [&](int x, int y) {
      const std::uint8_t* p = &icon.rgb[(static_cast<std::size_t>(y) * size + x) * 3];
      return p[0] + p[1] + p[2] > 0;
    };
    int lit_in_middle = 0, lit_elsewhere = 0;
    for (int y = 0; y < size; ++y) {
      const bool middle = y > size * 3 / 10 && y < size * 7 / 10;
      for (int x = 0; x < size; ++x) (middle ? lit_in_middle : lit_elsewhere) += lit(x, y);
    }
    EXPECT_GT(lit_in_middle, size * size / 10) << size;
    EXPECT_EQ(lit_elsewhere, 0) << size;
  }
}

}  // namespace
