// The picture kept up to date in the terminal: the bytes written are played on a model of the
// terminal's pixels, and an update applied over the picture before must give the new picture
// exactly, while touching only the rows that changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display/terminal/graphics/picture_sender.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "tests/terminal/base64_text.h"
#include "tests/terminal/picture_reading.h"
#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal::graphics {
namespace {

constexpr PicturePlace kPlace{2, 5, 9, 18};  // the screen from row 3, column 6 of the terminal
// The screen over the terminal's last row, as in an 80x25 terminal (with columns to spare).
constexpr PicturePlace kPlaceOnLastRow{0, 5, 9, 18, true};
constexpr int kWidth = 9 * 80, kHeight = 18 * 25;

// The terminal's pixels over the 80x25 cells, each 0xRRGGBB (sixels: their percentages), and
// the rows the last bytes played drew on.
struct Screen {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0xDEAD);
  int first_row_drawn = kHeight, end_row_drawn = 0;

  void Draw(const picture::Image& image, int top) {
    ASSERT_EQ(image.width, kWidth);
    ASSERT_GE(top, 0);
    ASSERT_LE(top + image.height, kHeight);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* rgb = &image.rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        pixels[static_cast<std::size_t>(top + y) * kWidth + x] = std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2];
      }
    }
    Drew(top, top + image.height);
  }
  void Drew(int first, int end) {
    first_row_drawn = std::min(first_row_drawn, first);
    end_row_drawn = std::max(end_row_drawn, end);
  }
};

// The number in `text` after `key=` (up to a comma, semicolon or colon).
int Key(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + "=");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << text;
    return -1;
  }
  return std::stoi(text.substr(at + key.size() + 1));
}

// Plays `bytes` (cursor moves, sixel display mode and pictures, nothing else) on `screen`, the
// screen at `place` in the terminal.
void Play(const std::string& bytes, Screen& screen, const PicturePlace& place = kPlace) {
  int row = 0;
  bool sixel_display_mode = false;  // sixels from the terminal's corner, undrawn up to the screen
  std::vector<Command> kitty;       // the chunks of the kitty command being received
  std::size_t at = 0;
  while (at < bytes.size()) {
    ASSERT_EQ(bytes[at], '\x1b') << "text at " << at;
    const char kind = bytes[at + 1];
    if (kind == '[') {
      const std::size_t end = bytes.find_first_of("ABCDEFGHJKlhm", at + 2);
      ASSERT_NE(end, std::string::npos);
      const std::string sequence = bytes.substr(at + 2, end + 1 - (at + 2));
      if (sequence == "?80h" || sequence == "?80l") {
        sixel_display_mode = sequence == "?80h";
      } else if (sequence == "H") {
        row = 0;
      } else {
        ASSERT_EQ(bytes[end], 'H') << "only cursor moves between pictures";
        row = std::stoi(sequence) - 1;
      }
      at = end + 1;
    } else if (kind == '_') {
      const std::size_t end = bytes.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos);
      const std::vector<Command> commands = ParseCommands(bytes.substr(at, end + 2 - at));
      ASSERT_EQ(commands.size(), 1u);
      kitty.push_back(commands[0]);
      at = end + 2;
      if (commands[0].keys.at("m") == "1") continue;
      std::string data;
      for (const Command& chunk : kitty) data += chunk.payload;
      const picture::Image image = ReadPng(FromBase64(data));
      const std::string action = kitty[0].keys.at("a");
      if (action == "T") {
        EXPECT_EQ(row, place.row);
        EXPECT_EQ(image.height, kHeight);
        screen.Draw(image, 0);
      } else {
        ASSERT_EQ(action, "f");
        EXPECT_EQ(kitty[0].keys.at("x"), "0");
        screen.Draw(image, std::stoi(kitty[0].keys.at("y")));
      }
      kitty.clear();
    } else if (kind == 'P') {
      const std::size_t end = bytes.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos);
      const Decoded sixel = DecodeSixel(bytes.substr(at, end + 2 - at));
      // In display mode from the terminal's corner, undrawn up to the screen's pixels; else at
      // the cursor's row.
      int left = 0, first = 0, top = 0;
      if (sixel_display_mode) {
        EXPECT_EQ(row, 0) << "from the home position";
        left = place.column * place.cell_width;
        while (first < sixel.height && sixel.pixels[static_cast<std::size_t>(first) * sixel.width + left] < 0) ++first;
        top = first - place.row * place.cell_height;
      } else {
        top = (row - place.row) * place.cell_height;
      }
      const int height = sixel.height - first;
      if (place.on_last_row) {
        EXPECT_TRUE(sixel_display_mode || top + height < kHeight) << "a sixel over the last row scrolls the terminal";
      } else {
        EXPECT_FALSE(sixel_display_mode) << "display mode where the last row is not the screen's";
      }
      ASSERT_EQ(sixel.width, left + kWidth);
      ASSERT_GE(top, 0);
      ASSERT_LE(top + height, kHeight);
      EXPECT_EQ(top % place.cell_height, 0) << "whole cell rows";
      EXPECT_EQ(height % place.cell_height, 0) << "whole cell rows";
      for (int y = 0; y < sixel.height; ++y) {
        for (int x = 0; x < sixel.width; ++x) {
          const int colour = sixel.pixels[static_cast<std::size_t>(y) * sixel.width + x];
          if (y < first || x < left) {
            ASSERT_LT(colour, 0) << "drawn outside the screen at " << x << "," << y;
            continue;
          }
          ASSERT_GE(colour, 0) << "not drawn at " << x << "," << y;
          const auto& percent = sixel.registers.at(colour);
          screen.pixels[static_cast<std::size_t>(y - first + top) * kWidth + (x - left)] =
              static_cast<std::uint32_t>(percent[0] << 16 | percent[1] << 8 | percent[2]);
        }
      }
      screen.Drew(top, top + height);
      at = end + 2;
    } else {
      ASSERT_EQ(bytes.compare(at, 21, "\x1b]1337;File=inline=1;"), 0);
      const std::size_t colon = bytes.find(':', at), end = bytes.find('\a', at);
      ASSERT_LT(colon, end);
      ASSERT_NE(end, std::string::npos);
      const std::string arguments = bytes.substr(at, colon - at);
      const picture::Image image = ReadPng(FromBase64(bytes.substr(colon + 1, end - colon - 1)));
      EXPECT_EQ(Key(arguments, "width"), 80);
      EXPECT_EQ(Key(arguments, "height") * place.cell_height, image.height) << "stretched over exactly its cells";
      screen.Draw(image, (row - place.row) * place.cell_height);
      at = end + 1;
    }
  }
  EXPECT_FALSE(sixel_display_mode) << "sixel display mode left on";
}

// Colour 0 lit on 128 scanlines from `top` + 1, in 64 red levels up and down, as the raster bar.
std::unique_ptr<machine::Frame> Bar(int top) {
  auto frame = MakeFrame(0xDB, 0x01);
  for (int column = 0; column < 80; column += 3) SetCell(*frame, column, column % 25, 'A', 0x07);
  for (int line = 0; line < 128; ++line) {
    AddDacChange(*frame, top + 1 + line, 0, {static_cast<std::uint8_t>(line < 64 ? line : 127 - line), 0, 0});
  }
  AddDacChange(*frame, top + 129, 0, {0, 0, 0});
  return frame;
}

bool FontLoads() {
  try {
    picture::SharedVgaFont();
    return true;
  } catch (const picture::FontUnavailable&) {
    return false;
  }
}

struct Change {
  const char* what;
  std::unique_ptr<machine::Frame> before, after;
  // At most this many pixel rows are drawn for the change: a VGA cell row may straddle two
  // terminal cell rows, which sixels and inline images then cover whole.
  int most_rows;
};

std::vector<Change> Changes() {
  std::vector<Change> changes;
  changes.push_back({"the bar moved by 6 scanlines", Bar(100), Bar(106), 162});
  auto cursor = Bar(100);
  cursor->cursor_enabled = true;
  cursor->cursor_blink_on = true;
  cursor->cursor_cell = machine::TextCell(75, 18);
  cursor->cursor_start = 14;
  cursor->cursor_end = 15;
  auto no_cursor = Bar(100);
  machine::CopyFrame(*cursor, *no_cursor);
  no_cursor->cursor_blink_on = false;
  changes.push_back({"the cursor blinked off", std::move(cursor), std::move(no_cursor), 36});
  auto last_row = Bar(0);
  auto typed = Bar(0);
  SetCell(*typed, 40, 24, '7', 0x0F);
  changes.push_back({"a character on the last row", std::move(last_row), std::move(typed), 36});
  return changes;
}

class PictureSenderTest : public ::testing::TestWithParam<PictureProtocol> {};

TEST_P(PictureSenderTest, ChangedRowsOverThePictureBeforeGiveTheNewPicture) {
  if (!FontLoads()) GTEST_SKIP() << "no VGA font";
  for (const PicturePlace& place : {kPlace, kPlaceOnLastRow}) {
    for (const Change& change : Changes()) {
      SCOPED_TRACE(std::string(change.what) + (place.on_last_row ? ", on the terminal's last row" : ""));
      PictureSender sender(GetParam());
      std::string out;
      sender.Append(*change.before, nullptr, place, out);
      Screen updated;
      Play(out, updated, place);
      EXPECT_EQ(updated.first_row_drawn, 0);
      EXPECT_EQ(updated.end_row_drawn, kHeight);
      const std::size_t whole_bytes = out.size();
      out.clear();
      sender.Append(*change.after, change.before.get(), place, out);
      updated.first_row_drawn = kHeight;
      updated.end_row_drawn = 0;
      Play(out, updated, place);
      EXPECT_LE(updated.end_row_drawn - updated.first_row_drawn, change.most_rows);
      EXPECT_LT(out.size(), whole_bytes);

      PictureSender fresh(GetParam());
      out.clear();
      fresh.Append(*change.after, nullptr, place, out);
      Screen whole;
      Play(out, whole, place);
      EXPECT_TRUE(updated.pixels == whole.pixels);
    }
  }
}

TEST_P(PictureSenderTest, APictureThatLooksTheSameSendsNothing) {
  if (!FontLoads()) GTEST_SKIP() << "no VGA font";
  PictureSender sender(GetParam());
  auto frame = Bar(50);
  std::string out;
  sender.Append(*frame, nullptr, kPlace, out);
  auto same = Bar(50);
  same->number = frame->number + 1;
  out.clear();
  sender.Append(*same, frame.get(), kPlace, out);
  EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Protocols, PictureSenderTest,
                         ::testing::Values(PictureProtocol::kKitty, PictureProtocol::kSixel,
                                           PictureProtocol::kInlineImages),
                         [](const ::testing::TestParamInfo<PictureProtocol>& protocol) {
                           switch (protocol.param) {
                             case PictureProtocol::kKitty: return std::string("Kitty");
                             case PictureProtocol::kSixel: return std::string("Sixel");
                             default: return std::string("InlineImages");
                           }
                         });

TEST(PictureSender, TheWholePictureIsTheRenderersFittedIntoTheCells) {
  if (!FontLoads()) GTEST_SKIP() << "no VGA font";
  auto frame = Bar(200);
  PictureSender sender(PictureProtocol::kKitty);
  std::string out;
  sender.Append(*frame, nullptr, kPlace, out);
  Screen screen;
  Play(out, screen);
  // The renderer's own RGB picture, each output pixel the picture pixel under its centre.
  picture::Image picture;
  picture::RenderFrame(*frame, picture);
  const int left = (kWidth - kHeight * 4 / 3) / 2;
  const auto expected = [&](std::size_t i) -> std::uint32_t {
    const int x = static_cast<int>(i % kWidth) - left, y = static_cast<int>(i / kWidth);
    if (x < 0 || x >= kHeight * 4 / 3) return 0;
    const int picture_x = (2 * x + 1) * picture.width / (2 * (kHeight * 4 / 3));
    const int picture_y = (2 * y + 1) * picture.height / (2 * kHeight);
    const std::uint8_t* rgb = &picture.rgb[(static_cast<std::size_t>(picture_y) * picture.width + picture_x) * 3];
    return std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2];
  };
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    ASSERT_EQ(screen.pixels[i], expected(i)) << i % kWidth << "," << i / kWidth;
  }
}

// The kitty images in `bytes` (after a cursor move), each with its first chunk's keys.
std::vector<std::pair<Command, picture::Image>> KittyImages(const std::string& bytes) {
  std::vector<std::pair<Command, picture::Image>> images;
  const std::size_t start = bytes.find("\x1b_G");
  if (start == std::string::npos) return images;
  std::string data;
  Command first;
  for (const Command& chunk : ParseCommands(bytes.substr(start))) {
    if (data.empty() && first.keys.empty()) first = chunk;
    data += chunk.payload;
    if (chunk.keys.at("m") == "1") continue;
    images.emplace_back(first, ReadPng(FromBase64(data)));
    data.clear();
    first = {};
  }
  return images;
}

TEST(PictureSender, WithoutTheCellSizeKittyGetsThePictureAtItsOwnSizeAndThenItsChangedRows) {
  if (!FontLoads()) GTEST_SKIP() << "no VGA font";
  const PicturePlace place{2, 5, 0, 0};
  PictureSender sender(PictureProtocol::kKitty);
  auto before = Bar(100), after = Bar(106);
  std::string out;
  sender.Append(*before, nullptr, place, out);
  auto images = KittyImages(out);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].first.keys.at("a"), "T");
  EXPECT_EQ(images[0].first.keys.at("c"), "80");  // the terminal stretches it over the cells
  picture::Image shown = images[0].second;
  ASSERT_EQ(shown.width, picture::kImageWidth);
  ASSERT_EQ(shown.height, picture::kImageHeight);

  out.clear();
  sender.Append(*after, before.get(), place, out);
  images = KittyImages(out);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].first.keys.at("a"), "f");
  const int top = std::stoi(images[0].first.keys.at("y"));
  const picture::Image& band = images[0].second;
  ASSERT_EQ(band.width, shown.width);
  EXPECT_LE(band.height, 140);  // the bar's 128 scanlines and the 6 it moved
  ASSERT_LE(top + band.height, shown.height);
  std::copy(band.rgb.begin(), band.rgb.end(), shown.rgb.begin() + static_cast<std::ptrdiff_t>(top) * shown.width * 3);

  picture::Image expected;
  picture::RenderFrame(*after, expected);
  EXPECT_TRUE(shown.rgb == expected.rgb);
}

}  // namespace
}  // namespace platform::host::display::terminal::graphics
