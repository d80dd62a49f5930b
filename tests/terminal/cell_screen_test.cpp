// The cell screen draws only what a frame changed, and leaves frames the card marked as looking
// as before alone: after any such step the terminal (libvterm) must show what drawing the new
// frame from nothing shows, cell by cell.

#include "platform/host/display/terminal/cell_screen.h"

#include <vterm.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
namespace {

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

// A terminal fed with what one cell screen writes.
class Terminal {
 public:
  Terminal() : vt_(vterm_new(machine::kTextRows, machine::kTextColumns)) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  std::size_t Draw(const machine::Frame& frame) {
    std::string out;
    cells_.Draw(frame, out);
    vterm_input_write(vt_.get(), out.data(), out.size());
    return out.size();
  }
  VTermScreenCell At(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
    vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
    return cell;
  }
  VTermPos Cursor() {
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &at);
    return at;
  }
  CellScreen& cells() { return cells_; }

 private:
  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  CellScreen cells_{ColourDepth::kTrueColour};
};

ColourKey KeyOf(const VTermColor& colour) { return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue; }

// What shows: the glyph, its ink where it has any, its ground where any of it shows, and the
// cursor.
void ExpectSameScreen(Terminal& drawn, Terminal& fresh, const machine::Frame& frame, const char* name) {
  const CellGrid& grid = fresh.cells().resolver().grid();
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      const TerminalCell& want = grid[static_cast<std::size_t>(machine::TextCell(column, row))];
      const VTermScreenCell a = drawn.At(column, row), b = fresh.At(column, row);
      ASSERT_EQ(a.chars[0], b.chars[0]) << name << " at " << column << "," << row;
      if (want.uses_foreground()) {
        ASSERT_EQ(KeyOf(a.fg), KeyOf(b.fg)) << name << " at " << column << "," << row;
      }
      if (want.uses_background()) {
        ASSERT_EQ(KeyOf(a.bg), KeyOf(b.bg)) << name << " at " << column << "," << row;
      }
    }
  }
  if (!CursorOf(frame).visible) return;  // a hidden cursor may be anywhere
  EXPECT_EQ(drawn.Cursor().row, fresh.Cursor().row) << name;
  EXPECT_EQ(drawn.Cursor().col, fresh.Cursor().col) << name;
}

// A page with text, blocks, a blinking cell and the cursor on, and a band of DAC changes.
std::unique_ptr<machine::Frame> StartFrame() {
  auto frame = MakeFrame(' ', 0x17);
  const std::uint8_t characters[] = {'N', 'O', 0xDB, 0xDF, 0xDC, ' ', 'c', 0xB1};
  for (int column = 0; column < machine::kTextColumns; ++column) {
    for (int row = 3; row < 20; row += 4) SetCell(*frame, column, row, characters[(column + row) % 8], 0x1E);
  }
  SetCell(*frame, 10, 12, 'B', 0x9F);  // blinking
  frame->cursor_enabled = true;
  frame->cursor_cell = 5 * 80 + 7;
  AddDacChange(*frame, 100, 1, {40, 0, 0});
  AddDacChange(*frame, 116, 1, {0, 0, 42});
  return frame;
}

struct Step {
  const char* name;
  std::function<void(machine::Frame&)> change;
  // The number the changed frame gets after the one drawn, and what the card said of it.
  int frames_on = 1;
  bool unchanged = false;
};

TEST(CellScreenTest, AFrameThatChangesOneThingEndsAsADrawingFromNothing) {
  const Step steps[] = {
      {"a DAC change shown in one row only",
       [](machine::Frame& f) {
         AddDacChange(f, 200, 1, {63, 63, 0});
       }},
      {"the band moved by a scanline",
       [](machine::Frame& f) {
         f.dac_changes[0].scanline = static_cast<std::uint16_t>(f.dac_changes[0].scanline + 1);
       }},
      {"the blink phase", [](machine::Frame& f) { f.attribute_blink_on = !f.attribute_blink_on; }},
      {"the cursor moved", [](machine::Frame& f) { f.cursor_cell = 24 * 80 + 79; }},
      {"the cursor hidden", [](machine::Frame& f) { f.cursor_enabled = false; }},
      {"one character", [](machine::Frame& f) { SetCell(f, 79, 24, 'x', 0x4F); }},
      {"one attribute", [](machine::Frame& f) { f.text[machine::AttributeOffset(machine::TextCell(0, 3))] = 0x70; }},
      {"a text colour's DAC entry",
       [](machine::Frame& f) {
         f.dac[machine::DacIndexOfColour(f.attributes, 14)] = {9, 9, 9};
       }},
      {"a palette register", [](machine::Frame& f) { f.attributes.palette[1] = 4; }},
      // The card compares with the frame before, which need not be the one drawn: a frame that
      // looks as its own predecessor is still drawn where that one was skipped.
      {"a character, marked unchanged after a frame not drawn", [](machine::Frame& f) { SetCell(f, 0, 0, 'Q', 0x1F); },
       2, true},
      {"the band, marked unchanged after frames not drawn",
       [](machine::Frame& f) {
         f.dac_changes[1].colour = {63, 0, 63};
       },
       5, true},
  };
  for (const Step& step : steps) {
    auto frame = StartFrame();
    frame->number = 100;
    Terminal drawn;
    drawn.Draw(*frame);
    step.change(*frame);
    frame->number += static_cast<std::uint64_t>(step.frames_on);
    frame->unchanged = step.unchanged;
    drawn.Draw(*frame);
    Terminal fresh;
    fresh.Draw(*frame);
    ExpectSameScreen(drawn, fresh, *frame, step.name);
  }
}

TEST(CellScreenTest, AFrameMarkedAsLookingAsTheOneDrawnGivesNoBytesUnlessTheTerminalWasCleared) {
  auto frame = StartFrame();
  Terminal drawn;
  drawn.Draw(*frame);
  ++frame->number;
  frame->unchanged = true;
  EXPECT_EQ(drawn.Draw(*frame), 0u);
  // The same frame again, not marked: compared, and still nothing to write.
  frame->unchanged = false;
  EXPECT_EQ(drawn.Draw(*frame), 0u);
  // After the terminal lost what was drawn (a resize, a child program), it is drawn whole.
  drawn.cells().writer().Invalidate();
  ++frame->number;
  frame->unchanged = true;
  EXPECT_GT(drawn.Draw(*frame), 2000u);
  Terminal fresh;
  fresh.Draw(*frame);
  ExpectSameScreen(drawn, fresh, *frame, "after the redraw");
}

}  // namespace
}  // namespace platform::host::display::terminal
