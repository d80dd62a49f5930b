#include "platform/host/picture/frame_appearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/picture/vga_renderer.h"

namespace platform::host::picture {
namespace {

using machine::Frame;

TEST(FrameAppearanceTest, EveryPartOfThePictureCountsAndNothingElse) {
  struct Case {
    const char* change;
    std::function<void(Frame&)> apply;
    bool same;
  };
  const Case cases[] = {
      {"frame number and time", [](Frame& f) { f.number += 1, f.start_time += 404100; }, true},
      {"beep count", [](Frame& f) { f.beep_count += 1; }, true},
      {"unused change slots", [](Frame& f) { f.dac_changes[5].index = 9; }, true},
      {"a character", [](Frame& f) { f.text[3998] = 'x'; }, false},
      {"an attribute", [](Frame& f) { f.text[3999] = 0x1F; }, false},
      {"a palette register", [](Frame& f) { f.attributes.palette[6] = 0x06; }, false},
      {"mode control", [](Frame& f) { f.attributes.mode_control = 0x04; }, false},
      {"overscan", [](Frame& f) { f.attributes.overscan = 1; }, false},
      {"colour select", [](Frame& f) { f.attributes.colour_select = 4; }, false},
      {"pel mask", [](Frame& f) { f.pel_mask = 0x0F; }, false},
      {"a DAC entry", [](Frame& f) { f.dac[255].blue = 1; }, false},
      {"a DAC change's level", [](Frame& f) { f.dac_changes[1].colour.red = 2; }, false},
      {"a DAC change's scanline", [](Frame& f) { f.dac_changes[1].scanline = 138; }, false},
      {"one change more", [](Frame& f) { f.dac_change_count = 3; }, false},
      {"cursor cell", [](Frame& f) { f.cursor_cell = 1; }, false},
      {"cursor shape", [](Frame& f) { f.cursor_start = 12; }, false},
      {"cursor blink phase", [](Frame& f) { f.cursor_blink_on = !f.cursor_blink_on; }, false},
      {"attribute blink phase", [](Frame& f) { f.attribute_blink_on = !f.attribute_blink_on; }, false},
  };
  auto base = std::make_unique<Frame>();
  base->attributes = machine::Mode3AttributeRegisters();
  base->dac = machine::StandardTextModeDac();
  base->dac_change_count = 2;
  base->dac_changes[0] = {136, 0, 0, {0, 0, 0}};
  base->dac_changes[1] = {137, 0, 0, {1, 0, 0}};
  base->text[0] = 'A';
  base->text[1] = 0x87;  // blinks
  for (const Case& c : cases) {
    auto changed = std::make_unique<Frame>();
    machine::CopyFrame(*base, *changed);
    changed->dac_changes = base->dac_changes;
    c.apply(*changed);
    EXPECT_EQ(LooksTheSame(*base, *changed), c.same) << c.change;
  }
}

void PutCell(Frame& frame, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const auto offset = static_cast<std::size_t>((row * machine::kTextColumns + column) * 2);
  frame.text[offset] = character;
  frame.text[offset + 1] = attribute;
}

// Text in several rows, a blinking cell in row 20, the cursor on lines 13-14 of row 12, a red
// band of DAC 0 on scanlines 136-263 written in the blanking, and one change in the middle of
// scanline 300.
std::unique_ptr<Frame> BusyFrame() {
  auto frame = std::make_unique<Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      PutCell(*frame, column, row, static_cast<std::uint8_t>('A' + (row + column) % 26), 0x07);
    }
  }
  PutCell(*frame, 4, 20, 'B', 0x8E);
  frame->attribute_blink_on = true;
  frame->cursor_cell = 12 * machine::kTextColumns + 40;
  frame->cursor_start = 13;
  frame->cursor_end = 14;
  frame->cursor_enabled = true;
  frame->cursor_blink_on = true;
  for (int v = 0; v < 128; ++v) {
    frame->dac_changes[static_cast<std::size_t>(frame->dac_change_count++)] = {
        static_cast<std::uint16_t>(136 + v), 0, 0, {static_cast<std::uint8_t>(v < 64 ? v : 127 - v), 0, 0}};
  }
  frame->dac_changes[static_cast<std::size_t>(frame->dac_change_count++)] = {300, 100, 7, {63, 63, 0}};
  return frame;
}

std::vector<std::uint8_t> Rendered(const Frame& frame) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kImageWidth) * kImageHeight * 4);
  RenderFrameRgba8888(frame, pixels.data());
  return pixels;
}

// The old picture with the bands where the new frame differs from the old one drawn over it.
std::vector<std::uint8_t> RedrawnByBands(std::vector<std::uint8_t> pixels, const Frame& now, const Frame& before) {
  const ImageBands bands = ChangedImageBands(now, before);
  for (int i = 0; i < bands.count; ++i)
    RenderFrameRgba8888(now, pixels.data(), bands.bands[static_cast<std::size_t>(i)]);
  return pixels;
}

constexpr int kWindowRows = 562;
constexpr std::size_t kWindowPitch = static_cast<std::size_t>(kImageWidth) * 4;

std::vector<std::uint8_t> WindowTexture(const Frame& frame) {
  std::vector<std::uint8_t> pixels(kWindowPitch * kWindowRows);
  RenderFrameXrgb8888(frame, pixels.data(), static_cast<int>(kWindowPitch), kWindowRows);
  return pixels;
}

// The canvas and the window keep the last picture and redraw only the changed rows: that must
// give the new picture exactly, and the band must be no wider than the change.
TEST(FrameAppearanceTest, RedrawingTheChangedRowsGivesTheNewPicture) {
  constexpr int kTop = kBorderTop;
  constexpr ImageRows kNone{0, 0};
  constexpr ImageRows kAll{0, kImageHeight};
  struct Case {
    const char* change;
    std::function<void(Frame&)> apply;
    ImageRows rows;
  };
  const Case cases[] = {
      {"nothing that shows", [](Frame& f) { f.number += 1, f.beep_count += 1; }, kNone},
      {"a DAC entry no colour shows", [](Frame& f) { f.dac[200].red = 9; }, kNone},
      {"a character in row 3", [](Frame& f) { PutCell(f, 10, 3, 'z', 0x07); }, {kTop + 48, kTop + 64}},
      {"the band's level on scanline 150",
       [](Frame& f) { f.dac_changes[14].colour.red = 1; },
       {kTop + 150, kTop + 151}},
      {"the band one scanline lower",
       [](Frame& f) {
         for (int i = 0; i < 128; ++i) ++f.dac_changes[static_cast<std::size_t>(i)].scanline;
       },
       {kTop + 137, kTop + 264}},  // both black on 136 and 264
      {"where in scanline 300 a colour changes",
       [](Frame& f) { f.dac_changes[128].x = 200; },
       {kTop + 300, kTop + 301}},
      // Not the border, nor the letters' first two scanlines, which have no dots.
      {"a colour every letter shows, until scanline 300 sets it",
       [](Frame& f) { f.dac[7].green = 0; },
       {kTop + 2, kTop + 301}},
      {"the border colour", [](Frame& f) { f.attributes.overscan = 1; }, kAll},
      {"the attribute blink phase", [](Frame& f) { f.attribute_blink_on = false; }, {kTop + 320, kTop + 336}},
      {"the cursor blink phase", [](Frame& f) { f.cursor_blink_on = false; }, {kTop + 192 + 13, kTop + 192 + 15}},
      {"the cursor up to row 5",
       [](Frame& f) { f.cursor_cell = 5 * machine::kTextColumns; },
       {kTop + 80 + 13, kTop + 192 + 15}},
      {"a change after the last scanline's start",
       [](Frame& f) {
         f.dac_changes[static_cast<std::size_t>(f.dac_change_count++)] = {399, 719, 0, {0, 0, 63}};
       },
       {kTop + 399, kImageHeight}},
  };
  const auto base = BusyFrame();
  const std::vector<std::uint8_t> base_pixels = Rendered(*base);
  for (const Case& c : cases) {
    auto changed = BusyFrame();
    c.apply(*changed);
    const ImageRows rows = ChangedImageRows(*changed, *base);
    EXPECT_EQ(rows, c.rows) << c.change << ": rows " << rows.first << "-" << rows.end;
    std::vector<std::uint8_t> canvas = base_pixels;
    RenderFrameRgba8888(*changed, canvas.data(), rows);
    EXPECT_TRUE(canvas == Rendered(*changed)) << c.change;
    EXPECT_TRUE(RedrawnByBands(base_pixels, *changed, *base) == Rendered(*changed)) << c.change;
    // The window's texture, in the monitor's shape, locked for the band's rows alone.
    std::vector<std::uint8_t> texture = WindowTexture(*base);
    const std::size_t offset = kWindowPitch * static_cast<std::size_t>(OutputRowOf(rows.first, kWindowRows));
    RenderFrameXrgb8888(*changed, texture.data() + offset, static_cast<int>(kWindowPitch), kWindowRows, rows);
    EXPECT_TRUE(texture == WindowTexture(*changed)) << c.change;
  }

  // Rows outside the band are left as they were.
  std::vector<std::uint8_t> canvas(base_pixels.size(), 0x55);
  RenderFrameRgba8888(*base, canvas.data(), {100, 110});
  const std::size_t row_bytes = static_cast<std::size_t>(kImageWidth) * 4;
  EXPECT_TRUE(std::all_of(canvas.begin(), canvas.begin() + 100 * row_bytes, [](std::uint8_t b) { return b == 0x55; }));
  EXPECT_TRUE(std::equal(canvas.begin() + 100 * row_bytes, canvas.begin() + 110 * row_bytes,
                         base_pixels.begin() + 100 * row_bytes));
  EXPECT_TRUE(std::all_of(canvas.begin() + 110 * row_bytes, canvas.end(), [](std::uint8_t b) { return b == 0x55; }));
}

// A page of spaces: full blocks in colour 4 in row 3 and wherever a case puts them, row 20
// blank on background 1, spaces in colour 12 in row 22 (their colour shows nowhere); the border
// in a DAC entry of its own.
constexpr std::uint8_t kBorderDac = 0x20;
std::unique_ptr<Frame> SparsePage() {
  auto frame = std::make_unique<Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->attributes.overscan = kBorderDac;
  frame->dac = machine::StandardTextModeDac();
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) PutCell(*frame, column, row, ' ', 0x07);
  }
  for (int column = 10; column < 20; ++column) {
    PutCell(*frame, column, 3, 0xDB, 0x04);
    PutCell(*frame, column, 20, ' ', 0x17);
    PutCell(*frame, column, 22, ' ', 0x0C);
  }
  return frame;
}

machine::DacEntry& DacOfColour(Frame& frame, int colour) {
  return frame.dac[machine::DacIndexOfColour(frame.attributes, colour)];
}

// A fade step changes every colour, but a row redraws only where it shows one that changed, and
// far-apart rows go in bands of their own.
TEST(FrameAppearanceTest, OnlyRowsShowingAChangedColourAreRedrawnInAFewBands) {
  constexpr int kTop = kBorderTop;
  struct Case {
    const char* change;
    std::function<void(Frame&)> apply;
    std::vector<ImageRows> bands;
    std::function<void(Frame&)> both = [](Frame&) {};  // the page before and after
  };
  const auto more_blocks = [](Frame& f) {
    for (int row : {6, 9, 12, 15}) PutCell(f, 0, row, 0xDB, 0x04);
  };
  const auto cursor_in_row_22 = [](Frame& f) {
    f.cursor_cell = 22 * machine::kTextColumns + 12;
    f.cursor_start = 13;
    f.cursor_end = 14;
    f.cursor_enabled = f.cursor_blink_on = true;
  };
  const Case cases[] = {
      {"the colour of row 3's blocks", [](Frame& f) { DacOfColour(f, 4).red = 1; }, {{kTop + 48, kTop + 64}}},
      {"the background of row 20", [](Frame& f) { DacOfColour(f, 1).blue = 1; }, {{kTop + 320, kTop + 336}}},
      {"the colour of spaces only", [](Frame& f) { DacOfColour(f, 12).green = 1; }, {}},
      {"the foreground of the blank cells", [](Frame& f) { DacOfColour(f, 7).green = 1; }, {}},
      {"both shown colours",
       [](Frame& f) { DacOfColour(f, 4).red = DacOfColour(f, 1).blue = 1; },
       {{kTop + 48, kTop + 64}, {kTop + 320, kTop + 336}}},
      {"every colour, as a fade step",
       [](Frame& f) {
         for (int colour = 1; colour < 16; ++colour) DacOfColour(f, colour).green ^= 1;
       },
       {{kTop + 48, kTop + 64}, {kTop + 320, kTop + 336}}},
      {"the background of the blank cells", [](Frame& f) { DacOfColour(f, 0).blue = 1; }, {{kTop, kTop + 400}}},
      {"the border colour", [](Frame& f) { f.dac[kBorderDac].blue = 1; }, {{0, kImageHeight}}},
      // The cursor shows in its cell's foreground; its row counts on all its scanlines.
      {"the colour of the cursor over a space",
       [](Frame& f) { DacOfColour(f, 12).green = 1; },
       {{kTop + 352, kTop + 368}},
       cursor_in_row_22},
      {"two scanlines fewer than a gap apart",
       [](Frame& f) {
         f.dac_changes[0] = {100, 360, 9, {1, 1, 1}};
         f.dac_changes[1] = {110, 360, 9, {1, 1, 1}};
         f.dac_change_count = 2;
       },
       {{kTop + 100, kTop + 111}}},
      // The last band reaches on over row 20.
      {"blocks in rows 6, 9, 12 and 15 beside row 3's, and row 20",
       [](Frame& f) { DacOfColour(f, 4).red = DacOfColour(f, 1).blue = 1; },
       {{kTop + 48, kTop + 64}, {kTop + 96, kTop + 112}, {kTop + 144, kTop + 160}, {kTop + 192, kTop + 336}},
       more_blocks},
  };
  for (const Case& c : cases) {
    auto base = SparsePage();
    c.both(*base);
    auto changed = SparsePage();
    c.both(*changed);
    c.apply(*changed);
    const ImageBands bands = ChangedImageBands(*changed, *base);
    const std::vector<ImageRows> got(bands.bands.begin(), bands.bands.begin() + bands.count);
    EXPECT_EQ(got, c.bands) << c.change;
    EXPECT_EQ(ChangedImageRows(*changed, *base), bands.Bounds()) << c.change;
    EXPECT_TRUE(RedrawnByBands(Rendered(*base), *changed, *base) == Rendered(*changed)) << c.change;
  }
}

}  // namespace
}  // namespace platform::host::picture
