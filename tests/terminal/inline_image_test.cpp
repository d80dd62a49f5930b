// The picture as an iTerm2 inline image: the PNG carried over the cells asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/inline_image.h"
#include "tests/terminal/base64_text.h"

namespace platform::host::display::terminal::graphics {
namespace {

TEST(InlineImage, ThePngStretchedOverTheCells) {
  std::vector<std::uint8_t> png;
  png.reserve(1000);
  for (int i = 0; i < 1000; ++i) png.push_back(static_cast<std::uint8_t>(i * 7 % 251));
  for (const int rows : {25, 3}) {
    std::string out;
    AppendInlineImage(png, 80, rows, out);
    const std::string prefix = "\x1b]1337;File=inline=1;size=";
    ASSERT_EQ(out.compare(0, prefix.size(), prefix), 0);
    ASSERT_EQ(out.back(), '\a');
    const std::size_t colon = out.find(':');
    ASSERT_NE(colon, std::string::npos);
    const std::string arguments = out.substr(prefix.size(), colon - prefix.size());
    EXPECT_EQ(arguments, "1000;width=80;height=" + std::to_string(rows) + ";preserveAspectRatio=0");
    EXPECT_EQ(FromBase64(out.substr(colon + 1, out.size() - colon - 2)), png);
  }
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
