#include "platform/host/picture/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

namespace platform::host::picture {
namespace {

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) image = {};
  return image;
}

TEST(PngWriterTest, WrittenFileReadsBackPixelForPixel) {
  Image image{5, 3, {}};
  for (int i = 0; i < 5 * 3 * 3; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 17));
  const std::string path = (std::filesystem::path(testing::TempDir()) / "png_writer_test.png").string();

  ASSERT_TRUE(WritePng(path.c_str(), image));
  const Image read = ReadPng(path);
  EXPECT_EQ(read.width, 5);
  EXPECT_EQ(read.height, 3);
  EXPECT_EQ(read.rgb, image.rgb);
  std::remove(path.c_str());
}

TEST(PngWriterTest, RefusesWhatItCannotWrite) {
  Image image{2, 2, std::vector<std::uint8_t>(12, 0)};
  EXPECT_FALSE(WritePng("/nonexistent-directory/x.png", image));
  Image short_of_pixels{2, 2, std::vector<std::uint8_t>(11, 0)};
  const std::string path = (std::filesystem::path(testing::TempDir()) / "png_writer_short.png").string();
  EXPECT_FALSE(WritePng(path.c_str(), short_of_pixels));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace platform::host::picture
