#include "platform/host/picture/vga_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/picture/scanline_colours.h"
#include "platform/host/picture/vga_font.h"
#include "tests/host/dac_levels.h"

namespace platform::host::picture {
namespace {

using machine::DacEntry;
using machine::Frame;

constexpr Rgb kBlack{0, 0, 0};

// A frame as the card publishes it right after mode 3 is set: blank cells in 07h.
std::unique_ptr<Frame> Mode3Frame() {
  auto frame = std::make_unique<Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  for (int cell = 0; cell < machine::kTextColumns * machine::kTextRows; ++cell) {
    frame->text[static_cast<std::size_t>(cell * 2)] = ' ';
    frame->text[static_cast<std::size_t>(cell * 2 + 1)] = 0x07;
  }
  frame->attribute_blink_on = true;
  return frame;
}

// 0-based column and row.
void PutCell(Frame& frame, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const auto offset = static_cast<std::size_t>((row * machine::kTextColumns + column) * 2);
  frame.text[offset] = character;
  frame.text[offset + 1] = attribute;
}

void AddDacChange(Frame& frame, int scanline, int x, std::uint8_t index, DacEntry colour) {
  frame.dac_changes[static_cast<std::size_t>(frame.dac_change_count++)] = {
      static_cast<std::uint16_t>(scanline), static_cast<std::uint16_t>(x), index, colour};
}

// A pixel of the whole image, border included.
Rgb ImagePixel(const Image& image, int x, int y) {
  const std::uint8_t* p =
      image.rgb.data() +
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {p[0], p[1], p[2]};
}
// A pixel of the active area.
Rgb Pixel(const Image& image, int x, int y) { return ImagePixel(image, kBorderLeft + x, kBorderTop + y); }
// Dot `dot` (0-8) of scanline `line` of a cell.
Rgb CellDot(const Image& image, int column, int row, int dot, int line) {
  return Pixel(image, column * kCellWidth + dot, row * kCellHeight + line);
}
bool GlyphDot(std::uint8_t character, int dot, int line) {
  return (SharedVgaFont().rows[character][static_cast<std::size_t>(line)] >> (7 - dot)) & 1;
}

// The standard text colours as the screen shows them.
constexpr Rgb kBlue{0, 0, 170};
constexpr Rgb kBrown{170, 85, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr Rgb kLightBlue{85, 85, 255};
constexpr Rgb kLightRed{255, 85, 85};
constexpr Rgb kYellow{255, 255, 85};
constexpr Rgb kWhite{255, 255, 255};

// The first frame of the title's raster bar: all 16 text colours faded to black, DAC 0 rising
// from level 0 on scanline 136 to 63 on 199 and 200 and back to 0 on 263, written in the
// blanking before each scanline.
class RasterBarFrameTest : public testing::Test {
 protected:
  static constexpr int kTitleRow = 10;  // scanlines 160-175, inside the band

  void SetUp() override {
    frame_ = Mode3Frame();
    for (int colour = 0; colour < 16; ++colour) {
      frame_->dac[machine::DacIndexOfColour(frame_->attributes, colour)] = DacEntry{};
    }
    for (int v = 0; v < 128; ++v) {
      AddDacChange(*frame_, 136 + v, 0, 0, DacEntry{static_cast<std::uint8_t>(v < 64 ? v : 127 - v), 0, 0});
    }
    PutCell(*frame_, 0, kTitleRow, 'A', 0x70);   // black letter on grey
    PutCell(*frame_, 1, kTitleRow, 0xDB, 0x07);  // grey block on black
    PutCell(*frame_, 2, kTitleRow, ' ', 0x1F);   // blue background
    PutCell(*frame_, 3, kTitleRow, ' ', 0x07);
    RenderFrame(*frame_, image_);
  }

  static Rgb BandColour(int scanline) {
    int level = 0;
    if (scanline >= 136 && scanline <= 199) level = scanline - 136;
    if (scanline >= 200 && scanline <= 263) level = 263 - scanline;
    return {test_reference::kScreenLevel[static_cast<std::size_t>(level)], 0, 0};
  }

  std::unique_ptr<Frame> frame_;
  Image image_;
};

TEST_F(RasterBarFrameTest, ColourZeroPixelsShowTheRedLevelOfTheirScanline) {
  ASSERT_EQ(image_.width, kImageWidth);
  ASSERT_EQ(image_.height, kImageHeight);
  for (int y = 0; y < kActiveHeight; ++y) {
    // Row 0 is far from the test cells; every pixel there is background colour 0.
    const int probe_y = y / kCellHeight == kTitleRow ? y - kCellHeight : y;
    for (int x : {0, 4, 8, 9, 359, 719}) {
      ASSERT_EQ(Pixel(image_, x, probe_y), BandColour(probe_y)) << "x " << x << " scanline " << probe_y;
    }
  }
  EXPECT_EQ(Pixel(image_, 100, 135), kBlack);
  EXPECT_EQ(Pixel(image_, 100, 136), kBlack);  // level 0 looks like the black around it
  EXPECT_EQ(Pixel(image_, 100, 199), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(image_, 100, 200), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(image_, 100, 264), kBlack);
}

TEST_F(RasterBarFrameTest, OnlyPixelsDrawnInColourZeroAreLit) {
  for (int line = 0; line < kCellHeight; ++line) {
    const Rgb band = BandColour(kTitleRow * kCellHeight + line);
    for (int dot = 0; dot < kCellWidth; ++dot) {
      // The letter's own pixels are colour 0, its background colour 7.
      const bool letter_pixel = dot < 8 && GlyphDot('A', dot, line);
      EXPECT_EQ(CellDot(image_, 0, kTitleRow, dot, line), letter_pixel ? band : kBlack) << dot << "," << line;
      // The block is colour 7 in all 9 columns (line graphics).
      EXPECT_EQ(CellDot(image_, 1, kTitleRow, dot, line), kBlack) << dot << "," << line;
      EXPECT_EQ(CellDot(image_, 2, kTitleRow, dot, line), kBlack) << dot << "," << line;
      EXPECT_EQ(CellDot(image_, 3, kTitleRow, dot, line), band) << dot << "," << line;
    }
  }
}

TEST_F(RasterBarFrameTest, BorderShowsTheBandOnItsScanlines) {
  for (int y = 0; y < kActiveHeight; ++y) {
    const int image_y = kBorderTop + y;
    for (int x : {0, kBorderLeft - 1, kImageWidth - kBorderRight, kImageWidth - 1}) {
      ASSERT_EQ(ImagePixel(image_, x, image_y), BandColour(y)) << "x " << x << " scanline " << y;
    }
  }
  for (int x : {0, 300, kImageWidth - 1}) {
    for (int y = 0; y < kBorderTop; ++y) EXPECT_EQ(ImagePixel(image_, x, y), kBlack);
    for (int y = kImageHeight - kBorderBottom; y < kImageHeight; ++y) EXPECT_EQ(ImagePixel(image_, x, y), kBlack);
  }
}

TEST_F(RasterBarFrameTest, ThirtyTwoBitPixelsShowTheSamePictureAtAnyHeight) {
  AddDacChange(*frame_, 300, 100, 3, DacEntry{1, 2, 3});  // the middle of a scanline too
  RenderFrame(*frame_, image_);
  for (int height : {kImageHeight, 562, 3 * kImageHeight + 1}) {
    const int pitch = kImageWidth * 4 + 12;  // rows need not be packed
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch * height), 0xAA);
    RenderFrameXrgb8888(*frame_, pixels.data(), pitch, height);
    for (int y = 0; y < height; ++y) {
      // The picture row under the centre of output row y.
      const int picture_y = (2 * y + 1) * kImageHeight / (2 * height);
      for (int x = 0; x < kImageWidth; ++x) {
        const std::uint8_t* p = pixels.data() + y * pitch + x * 4;  // B, G, R, X in memory
        ASSERT_EQ((Rgb{p[2], p[1], p[0]}), ImagePixel(image_, x, picture_y)) << x << "," << y << " of " << height;
      }
      // Nothing written between the rows.
      ASSERT_EQ(pixels[static_cast<std::size_t>(y * pitch + kImageWidth * 4)], 0xAA) << y;
    }
  }
}

// The browser's canvas takes bytes red, green, blue, alpha.
TEST_F(RasterBarFrameTest, CanvasPixelsShowTheSamePicture) {
  AddDacChange(*frame_, 300, 100, 3, DacEntry{1, 2, 3});
  RenderFrame(*frame_, image_);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kImageWidth) * kImageHeight * 4, 0);
  RenderFrameRgba8888(*frame_, pixels.data());
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      const std::uint8_t* p = pixels.data() + (y * kImageWidth + x) * 4;
      ASSERT_EQ((Rgb{p[0], p[1], p[2]}), ImagePixel(image_, x, y)) << x << "," << y;
      ASSERT_EQ(p[3], 0xFF) << x << "," << y;
    }
  }
}

// Colour numbers in the order the colours come, for the numbered picture.
class NumbersInOrder final : public ColourNumbering {
 public:
  std::uint8_t NumberOf(std::uint32_t rgb) override {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (colours[i] == rgb) return static_cast<std::uint8_t>(i);
    }
    colours.push_back(rgb);
    return static_cast<std::uint8_t>(colours.size() - 1);
  }
  std::vector<std::uint32_t> colours;
};

TEST_F(RasterBarFrameTest, NumberedPixelsShowTheSamePictureAndOnlyTheRowsAsked) {
  AddDacChange(*frame_, 300, 100, 3, DacEntry{1, 2, 3});
  frame_->cursor_enabled = frame_->cursor_blink_on = true;
  frame_->cursor_cell = static_cast<std::uint16_t>(machine::TextCell(2, kTitleRow));
  frame_->cursor_start = 3;
  frame_->cursor_end = 9;
  RenderFrame(*frame_, image_);
  for (const ImageRows rows : {ImageRows{}, ImageRows{150, 320}, ImageRows{0, 1}, ImageRows{415, 416}}) {
    NumbersInOrder numbers;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kImageWidth) * kImageHeight + 3, 0xEE);
    RenderFrameNumbered(*frame_, pixels.data(), numbers, rows);
    ASSERT_LE(numbers.colours.size(), 0xEEu);
    for (int y = 0; y < kImageHeight; ++y) {
      for (int x = 0; x < kImageWidth; ++x) {
        const std::uint8_t number = pixels[static_cast<std::size_t>(y) * kImageWidth + x];
        if (y < rows.first || y >= rows.end) {
          ASSERT_EQ(number, 0xEE) << "drawn outside the rows at " << x << "," << y;
          continue;
        }
        const std::uint32_t rgb = numbers.colours.at(number);
        ASSERT_EQ((Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb)}),
                  ImagePixel(image_, x, y))
            << x << "," << y;
      }
    }
    EXPECT_EQ(pixels.back(), 0xEE) << "nothing past the picture";
  }
}

TEST(VgaRendererTest, BorderRowsAboveAndBelowTakeTheFirstAndLastScanlinesColour) {
  auto frame = Mode3Frame();
  frame->dac[0] = {10, 0, 0};
  AddDacChange(*frame, 399, 0, 0, DacEntry{0, 20, 0});
  Image image;
  RenderFrame(*frame, image);
  EXPECT_EQ(ImagePixel(image, 300, 0), (Rgb{40, 0, 0}));
  EXPECT_EQ(ImagePixel(image, 300, kImageHeight - 1), (Rgb{0, 81, 0}));
}

TEST(VgaRendererTest, ChangeInTheMiddleOfAScanlineShowsFromItsPixelOn) {
  auto frame = Mode3Frame();
  AddDacChange(*frame, 50, 300, 0, DacEntry{63, 63, 0});
  AddDacChange(*frame, 50, 301, 0, DacEntry{0, 0, 63});
  Image image;
  RenderFrame(*frame, image);
  EXPECT_EQ(Pixel(image, 299, 50), kBlack);
  EXPECT_EQ(Pixel(image, 300, 50), (Rgb{255, 255, 0}));
  EXPECT_EQ(Pixel(image, 301, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(image, 719, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(ImagePixel(image, kImageWidth - 1, kBorderTop + 50), (Rgb{0, 0, 255}));  // right border
  EXPECT_EQ(ImagePixel(image, 0, kBorderTop + 50), kBlack);                          // left border
  EXPECT_EQ(Pixel(image, 0, 51), (Rgb{0, 0, 255}));
}

TEST(VgaRendererTest, ColoursGoThroughTheAttributeMapAndPelMask) {
  auto frame = Mode3Frame();
  PutCell(*frame, 0, 0, ' ', 0x60);  // colour 6 is DAC 14h, brown
  PutCell(*frame, 1, 0, ' ', 0x10);
  frame->attributes.palette[1] = 0x3F;
  Image image;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 0, 0, 0, 0), kBrown);
  EXPECT_EQ(CellDot(image, 1, 0, 0, 0), kWhite);

  frame->pel_mask = 0x07;  // 3Fh & 07h = 07h
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 1, 0, 0, 0), kLightGrey);
}

TEST(VgaRendererTest, NinthColumnRepeatsTheEighthOnlyForLineGraphicsCodes) {
  struct Case {
    std::uint8_t character;
    bool line_graphics;
    bool repeats;
  };
  const Case cases[] = {
      {0xC4, true, true},  {0xC0, true, true},  {0xDF, true, true},  {0xC4, false, false},
      {0x41, true, false}, {0xBF, true, false}, {0xE0, true, false}, {0xDB, true, true},
  };
  for (const Case& c : cases) {
    auto frame = Mode3Frame();
    if (!c.line_graphics)
      frame->attributes.mode_control &= static_cast<std::uint8_t>(~machine::kModeControlLineGraphics);
    PutCell(*frame, 5, 3, c.character, 0x1E);  // yellow on blue
    Image image;
    RenderFrame(*frame, image);
    const Rgb yellow = kYellow, blue = kBlue;
    for (int line = 0; line < kCellHeight; ++line) {
      const bool column_8 = GlyphDot(c.character, 7, line);
      EXPECT_EQ(CellDot(image, 5, 3, 7, line), column_8 ? yellow : blue);
      EXPECT_EQ(CellDot(image, 5, 3, 8, line), c.repeats && column_8 ? yellow : blue)
          << std::hex << int{c.character} << " line " << line;
    }
  }
}

TEST(VgaRendererTest, BlinkingCellShowsItsForegroundOnlyInTheOnPhase) {
  auto frame = Mode3Frame();
  PutCell(*frame, 0, 0, 0xDB, 0x9C);  // blinking bright red on blue
  PutCell(*frame, 1, 0, 0xDB, 0x1C);  // the same without blink
  Image image;
  const Rgb red = kLightRed, blue = kBlue;

  frame->attribute_blink_on = true;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 0, 0, 3, 8), red);
  EXPECT_EQ(CellDot(image, 0, 0, 8, 8), red);  // C0h-DFh: the 9th column too
  EXPECT_EQ(CellDot(image, 1, 0, 3, 8), red);

  frame->attribute_blink_on = false;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 0, 0, 3, 8), blue);
  EXPECT_EQ(CellDot(image, 0, 0, 8, 8), blue);
  EXPECT_EQ(CellDot(image, 1, 0, 3, 8), red);
}

TEST(VgaRendererTest, WithBlinkOffBitSevenBrightensTheBackground) {
  auto frame = Mode3Frame();
  frame->attributes.mode_control &= static_cast<std::uint8_t>(~machine::kModeControlBlink);
  frame->attribute_blink_on = false;
  PutCell(*frame, 0, 0, 'X', 0x9E);  // yellow on bright blue
  Image image;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 0, 0, 8, 0), kLightBlue);
  for (int line = 0; line < kCellHeight; ++line) {
    for (int dot = 0; dot < 8; ++dot) {
      const Rgb expected = GlyphDot('X', dot, line) ? kYellow : kLightBlue;
      EXPECT_EQ(CellDot(image, 0, 0, dot, line), expected) << dot << "," << line;
    }
  }
}

TEST(VgaRendererTest, CursorCoversItsScanlinesInTheCellsForeground) {
  auto frame = Mode3Frame();
  PutCell(*frame, 74, 17, ' ', 0x1E);
  frame->cursor_cell = 17 * 80 + 74;
  frame->cursor_start = 13;
  frame->cursor_end = 14;
  frame->cursor_enabled = true;
  const Rgb yellow = kYellow, blue = kBlue;
  Image image;

  frame->cursor_blink_on = true;
  RenderFrame(*frame, image);
  for (int line = 0; line < kCellHeight; ++line) {
    for (int dot = 0; dot < kCellWidth; ++dot) {
      EXPECT_EQ(CellDot(image, 74, 17, dot, line), line == 13 || line == 14 ? yellow : blue) << dot << "," << line;
    }
  }
  EXPECT_EQ(CellDot(image, 75, 17, 0, 13), kBlack);

  frame->cursor_blink_on = false;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 74, 17, 0, 13), blue);

  frame->cursor_blink_on = true;
  frame->cursor_enabled = false;
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 74, 17, 0, 13), blue);

  frame->cursor_enabled = true;
  frame->cursor_cell = 2000;  // off screen
  RenderFrame(*frame, image);
  EXPECT_EQ(CellDot(image, 74, 17, 0, 13), blue);
}

TEST(VgaRendererTest, ImageOfTheRightSizeIsReused) {
  auto frame = Mode3Frame();
  Image image;
  RenderFrame(*frame, image);
  const std::uint8_t* pixels = image.rgb.data();
  PutCell(*frame, 0, 0, 0xDB, 0x0F);
  RenderFrame(*frame, image);
  EXPECT_EQ(image.rgb.data(), pixels);
  EXPECT_EQ(CellDot(image, 0, 0, 0, 0), kWhite);
}

}  // namespace
}  // namespace platform::host::picture
