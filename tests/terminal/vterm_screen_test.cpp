// The writer's bytes fed into a real terminal emulator (libvterm): what the emulated screen
// shows must be what the terminal ends up showing, cell by cell, after any sequence of frames.

#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>

#include "platform/host/terminal/screen_writer.h"
#include "tests/terminal/test_frames.h"

namespace platform::host::terminal {
namespace {

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

class VTermScreenTest : public testing::Test {
 protected:
  void OpenTerminal(int columns, int rows) {
    vt_.reset(vterm_new(rows, columns));
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }

  // Renders `frame` and feeds the bytes to the terminal; returns how many there were.
  std::size_t Show(const machine::Frame& frame) {
    ResolveScanlineColours(frame, colours_);
    ResolveCells(frame, colours_, ColourDepth::kTrueColour, grid_);
    std::string out;
    writer_.Render(grid_, CursorOf(frame), out);
    vterm_input_write(vt_.get(), out.data(), out.size());
    return out.size();
  }

  VTermScreenCell CellAt(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row + origin_row_, column + origin_column_}, &cell);
    vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
    vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
    return cell;
  }

  static Rgb RgbOf(const VTermColor& colour) { return {colour.rgb.red, colour.rgb.green, colour.rgb.blue}; }
  static Rgb Unpack(ColourKey key) {
    return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
  }
  static char32_t GlyphOf(const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; }

  // Every cell of the terminal against the grid last rendered.
  void ExpectTerminalShowsGrid(const char* when) {
    for (int row = 0; row < machine::kTextRows; ++row) {
      for (int column = 0; column < machine::kTextColumns; ++column) {
        const TerminalCell& want = grid_[static_cast<std::size_t>(row * 80 + column)];
        const VTermScreenCell got = CellAt(column, row);
        ASSERT_EQ(GlyphOf(got), want.glyph) << when << " at " << column << "," << row;
        if (want.uses_foreground) {
          ASSERT_EQ(RgbOf(got.fg), Unpack(want.foreground)) << when << " at " << column << "," << row;
        }
        if (want.uses_background) {
          ASSERT_EQ(RgbOf(got.bg), Unpack(want.background)) << when << " at " << column << "," << row;
        }
      }
    }
  }

  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  ScreenWriter writer_{ColourDepth::kTrueColour};
  ScanlineColours colours_{};
  CellGrid grid_{};
  int origin_column_ = 0, origin_row_ = 0;
};

TEST_F(VTermScreenTest, EveryGlyphArrivesAsItsCharacterInTheDacColours) {
  OpenTerminal(80, 25);
  auto frame = MakeFrame();
  for (int cell = 0; cell < 2000; ++cell) {
    SetCell(*frame, cell % 80, cell / 80, static_cast<std::uint8_t>(cell % 256),
            static_cast<std::uint8_t>((cell * 7) % 128));
  }
  Show(*frame);
  for (int cell = 0; cell < 2000; ++cell) {
    const int character = cell % 256, attribute = (cell * 7) % 128;
    const VTermScreenCell got = CellAt(cell % 80, cell / 80);
    ASSERT_EQ(GlyphOf(got), kCodePage437[static_cast<std::size_t>(character)]) << "character " << character;
    const Rgb foreground = ToRgb(frame->dac[machine::DacIndexOfColour(frame->attributes, attribute & 15)]);
    const Rgb background = ToRgb(frame->dac[machine::DacIndexOfColour(frame->attributes, attribute >> 4)]);
    const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
    if (!blank) {
      EXPECT_EQ(RgbOf(got.fg), foreground) << "cell " << cell;
    }
    if (character != 0xDB) {
      EXPECT_EQ(RgbOf(got.bg), background) << "cell " << cell;
    }
  }
  EXPECT_EQ(Show(*frame), 0u);
}

TEST_F(VTermScreenTest, AnySequenceOfFramesEndsWithTheTerminalShowingTheLast) {
  using Repeat = ScreenWriter::Repeat;
  for (const auto& [columns, rows, repeat] :
       {std::tuple{80, 25, Repeat::kNone}, std::tuple{101, 30, Repeat::kNone}, std::tuple{80, 25, Repeat::kAny},
        std::tuple{101, 30, Repeat::kAny}, std::tuple{80, 25, Repeat::kAscii}}) {
    SCOPED_TRACE(testing::Message() << columns << " columns, repeats " << static_cast<int>(repeat));
    OpenTerminal(columns, rows);
    writer_ = ScreenWriter(ColourDepth::kTrueColour);
    writer_.SetRepeat(repeat);
    origin_column_ = (columns - 80) / 2;
    origin_row_ = (rows - 25) / 2;
    writer_.SetOrigin(origin_column_, origin_row_);
    std::mt19937 random(1234);
    auto frame = MakeFrame('.', 0x17);
    for (int step = 0; step < 60; ++step) {
      // A few cells, sometimes a run along a row, sometimes a DAC band, a fade step or the cursor.
      for (int k = 0, n = static_cast<int>(random() % 40); k < n; ++k) {
        const int cell = static_cast<int>(random() % 2000);
        const std::uint8_t characters[] = {' ', 0, 0xDB, 0xDC, 0xDF, 'A', 0xB3, 0x07, 0xFF};
        SetCell(*frame, cell % 80, cell / 80, characters[random() % 9], static_cast<std::uint8_t>(random()));
      }
      if (random() % 2 == 0) {
        const int row = static_cast<int>(random() % 25), first = static_cast<int>(random() % 80);
        const auto attribute = static_cast<std::uint8_t>(random());
        for (int column = first; column < std::min(80, first + static_cast<int>(random() % 40)); ++column) {
          SetCell(*frame, column, row, 0xC4, attribute);
        }
      }
      frame->dac_change_count = 0;
      if (random() % 3 == 0) {
        const int top = static_cast<int>(random() % 300);
        for (int line = 0; line < 64; ++line) {
          AddDacChange(*frame, top + line, 0,
                       {static_cast<std::uint8_t>(line < 32 ? line * 2 : (63 - line) * 2), 0, 0});
        }
        AddDacChange(*frame, top + 64, 0, {0, 0, 0});
      }
      if (random() % 4 == 0) {
        for (auto& entry : frame->dac) entry = {static_cast<std::uint8_t>(entry.red * 7 / 8), entry.green, entry.blue};
      }
      frame->cursor_enabled = random() % 2 == 0;
      frame->cursor_cell = static_cast<std::uint16_t>(random() % 2000);
      frame->attribute_blink_on = (step / 8) % 2 == 0;
      Show(*frame);
      ExpectTerminalShowsGrid(("step " + std::to_string(step)).c_str());
      if (frame->cursor_enabled) {
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &cursor);
        EXPECT_EQ(cursor.row, frame->cursor_cell / 80 + origin_row_);
        EXPECT_EQ(cursor.col, frame->cursor_cell % 80 + origin_column_);
      }
      EXPECT_EQ(Show(*frame), 0u) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace platform::host::terminal
