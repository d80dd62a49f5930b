// The picture as an iTerm2 inline image, read back as a PNG.

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/host/terminal/graphics/inline_image.h"
#include "tests/terminal/base64_text.h"

namespace platform::host::terminal::graphics {
namespace {

TEST(InlineImage, APngOfTheExactPixelsStretchedOverTheCells) {
  pixels::Image image;
  image.width = 37;
  image.height = 23;
  for (int i = 0; i < 37 * 23 * 3; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 7 % 251));
  std::string out;
  AppendInlineImage(image, 80, 25, out);
  const std::string prefix = "\x1b]1337;File=inline=1;size=";
  ASSERT_EQ(out.compare(0, prefix.size(), prefix), 0);
  ASSERT_EQ(out.back(), '\a');
  const std::size_t colon = out.find(':');
  ASSERT_NE(colon, std::string::npos);
  const std::string arguments = out.substr(prefix.size(), colon - prefix.size());
  EXPECT_NE(arguments.find(";width=80;height=25;preserveAspectRatio=0"), std::string::npos) << arguments;
  const std::vector<unsigned char> png = FromBase64(out.substr(colon + 1, out.size() - colon - 2));
  EXPECT_EQ(std::to_string(png.size()), arguments.substr(0, arguments.find(';')));

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size())) << read.message;
  read.format = PNG_FORMAT_RGB;
  ASSERT_EQ(read.width, 37u);
  ASSERT_EQ(read.height, 23u);
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
  EXPECT_EQ(pixels, image.rgb);
}

}  // namespace
}  // namespace platform::host::terminal::graphics
