#include "platform/host/pixels/frame_appearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/pixels/vga_renderer.h"

namespace platform::host::pixels {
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
      {"the band's level on scanline 150", [](Frame& f) { f.dac_changes[14].colour.red = 1; }, {kTop + 150, kTop + 151}},
      {"the band one scanline lower",
       [](Frame& f) {
         for (int i = 0; i < 128; ++i) ++f.dac_changes[static_cast<std::size_t>(i)].scanline;
       },
       {kTop + 137, kTop + 264}},  // both black on 136 and 264
      {"where in scanline 300 a colour changes", [](Frame& f) { f.dac_changes[128].x = 200; }, {kTop + 300, kTop + 301}},
      {"a colour every cell shows, until scanline 300 sets it", [](Frame& f) { f.dac[7].green = 0; }, {0, kTop + 301}},
      {"the border colour", [](Frame& f) { f.attributes.overscan = 1; }, kAll},
      {"the attribute blink phase", [](Frame& f) { f.attribute_blink_on = false; }, {kTop + 320, kTop + 336}},
      {"the cursor blink phase", [](Frame& f) { f.cursor_blink_on = false; }, {kTop + 192 + 13, kTop + 192 + 15}},
      {"the cursor up to row 5", [](Frame& f) { f.cursor_cell = 5 * machine::kTextColumns; }, {kTop + 80 + 13, kTop + 192 + 15}},
      {"a change after the last scanline's start",
       [](Frame& f) { f.dac_changes[static_cast<std::size_t>(f.dac_change_count++)] = {399, 719, 0, {0, 0, 63}}; },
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

}  // namespace
}  // namespace platform::host::pixels
