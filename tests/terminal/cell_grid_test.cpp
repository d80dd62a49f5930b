#include "platform/host/display/terminal/cell_grid.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
namespace {

constexpr ColourKey kBlack = 0x000000;
constexpr ColourKey kRed = 0xFF0000;
constexpr ColourKey kLightGrey = 0xAAAAAA;  // colour 7
constexpr ColourKey kBlue = 0x0000AA;       // colour 1
constexpr ColourKey kDarkGrey = 0x555555;   // colour 8
constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';

CellGrid Resolve(const machine::Frame& frame, ColourDepth depth = ColourDepth::kTrueColour) {
  picture::ScanlineColours colours;
  picture::ResolveScanlineColours(frame, colours);
  CellGrid grid;
  ResolveCells(frame, colours, depth, grid);
  return grid;
}

TerminalCell Cell(char32_t glyph, ColourKey foreground, ColourKey background, bool uses_foreground,
                  bool uses_background) {
  return TerminalCell::Of(static_cast<std::uint8_t>(text::CodePage437ByteOf(glyph)), foreground, background,
                          uses_foreground, uses_background);
}

const TerminalCell& At(const CellGrid& grid, int column, int row) {
  return grid[static_cast<std::size_t>(row * machine::kTextColumns + column)];
}

// DAC 0 (the background of attribute 17h... and of 07h) turns red from scanline 8 on, the
// middle of the first text row: that row's cells are split where their glyph allows.
struct SplitCase {
  const char* name;
  std::uint8_t character;
  std::uint8_t attribute;
  TerminalCell expected;
};

TEST(CellGridTest, CellsSplitAtHalfHeightWhereTheGlyphAllows) {
  const SplitCase cases[] = {
      // Halves of the colours, unlike the page's own upper half block below.
      {"blank", 0x20, 0x07, TerminalCell::Halves(kBlack, kRed)},
      {"null", 0x00, 0x07, TerminalCell::Halves(kBlack, kRed)},
      {"full block on the split colour", 0xDB, 0x70, TerminalCell::Halves(kBlack, kRed)},
      {"full block elsewhere", 0xDB, 0x01, Cell(kFullBlock, kBlue, 0, true, false)},
      {"upper half", 0xDF, 0x01, Cell(kUpperHalf, kBlue, kRed, true, true)},
      {"lower half", 0xDC, 0x01, Cell(kLowerHalf, kBlue, kBlack, true, true)},
      // A letter cannot be split: its background is the mean over the whole cell.
      {"letter", 'A', 0x07, Cell(U'A', kLightGrey, 0x800000, true, true)},
  };
  for (const SplitCase& c : cases) {
    auto frame = MakeFrame(c.character, c.attribute);
    frame->attributes.palette[0] = 0;
    AddDacChange(*frame, 8, 0, {63, 0, 0});
    const CellGrid grid = Resolve(*frame);
    EXPECT_TRUE(At(grid, 40, 0).LooksLike(c.expected)) << c.name;
    EXPECT_EQ(At(grid, 40, 0).glyph(), c.expected.glyph()) << c.name;
  }
}

TEST(CellGridTest, EachHalfTakesTheMeanOfItsEightScanlines) {
  auto frame = MakeFrame();
  AddDacChange(*frame, 4, 0, {63, 0, 0});  // red from the middle of the upper half
  AddDacChange(*frame, 16, 0, {0, 0, 0});  // black again from row 1
  const CellGrid grid = Resolve(*frame);
  const TerminalCell& cell = At(grid, 0, 0);
  EXPECT_EQ(cell.glyph(), kUpperHalf);
  EXPECT_EQ(cell.foreground(), 0x800000u);  // (4 x 0 + 4 x 255) / 8, rounded
  EXPECT_EQ(cell.background(), kRed);
  EXPECT_TRUE(At(grid, 0, 1).LooksLike(Cell(U' ', 0, kBlack, false, true)));
}

TEST(CellGridTest, UniformCellsKeepTheirOwnGlyph) {
  for (int character = 0; character < 256; ++character) {
    auto frame = MakeFrame(static_cast<std::uint8_t>(character), 0x1E);
    const CellGrid grid = Resolve(*frame);
    const TerminalCell& cell = At(grid, 3, 3);
    EXPECT_EQ(cell.glyph(), text::kCodePage437[static_cast<std::size_t>(character)]) << character;
  }
}

TEST(CellGridTest, BlinkingCellsHideTheirForegroundInTheOffPhase) {
  auto frame = MakeFrame('X', 0x9E);  // blinking yellow on blue
  frame->attribute_blink_on = true;
  EXPECT_TRUE(At(Resolve(*frame), 0, 0).LooksLike(Cell(U'X', 0xFFFF55, kBlue, true, true)));
  frame->attribute_blink_on = false;
  EXPECT_TRUE(At(Resolve(*frame), 0, 0).LooksLike(Cell(U' ', 0, kBlue, false, true)));
  // With blinking off in the mode control register, bit 7 brightens the background instead.
  frame->attributes.mode_control &= static_cast<std::uint8_t>(~machine::kModeControlBlink);
  EXPECT_TRUE(At(Resolve(*frame), 0, 0).LooksLike(Cell(U'X', 0xFFFF55, 0x5555FF, true, true)));
  auto grey = MakeFrame('X', 0x80);
  grey->attributes.mode_control &= static_cast<std::uint8_t>(~machine::kModeControlBlink);
  EXPECT_TRUE(At(Resolve(*grey), 0, 0).LooksLike(Cell(U'X', kBlack, kDarkGrey, true, true)));
}

TEST(CellGridTest, PaletteDepthGivesPaletteIndices) {
  auto frame = MakeFrame('A', 0x4F);  // bright white on red
  const CellGrid grid = Resolve(*frame, ColourDepth::kPalette256);
  const TerminalCell& cell = At(grid, 0, 0);
  EXPECT_EQ(cell.foreground(), 231u);
  EXPECT_EQ(cell.background(), NearestPalette256({0xAA, 0, 0}));
}

TEST(CellGridTest, FramesShowTheSameScreenUnlessSomethingVisibleDiffers) {
  auto a = MakeFrame('A', 0x07);
  SetCell(*a, 0, 0, 'A', 0x87);  // blinks
  auto b = MakeFrame('A', 0x07);
  SetCell(*b, 0, 0, 'A', 0x87);
  b->number = 99;
  b->cursor_blink_on = !a->cursor_blink_on;
  EXPECT_TRUE(ShowsSameScreen(*a, *b));
  const std::function<void(machine::Frame&)> changes[] = {
      [](machine::Frame& f) { SetCell(f, 79, 24, 'B', 0x07); },
      [](machine::Frame& f) { f.dac[7].red = 1; },
      [](machine::Frame& f) {
        AddDacChange(f, 100, 0, {1, 2, 3});
      },
      [](machine::Frame& f) { f.attributes.palette[3] = 9; },
      [](machine::Frame& f) { f.attribute_blink_on = false; },
      [](machine::Frame& f) { f.cursor_cell = 5; },
      [](machine::Frame& f) { f.cursor_enabled = true; },
  };
  for (const auto& change : changes) {
    auto c = MakeFrame('A', 0x07);
    SetCell(*c, 0, 0, 'A', 0x87);
    change(*c);
    EXPECT_FALSE(ShowsSameScreen(*a, *c));
  }
}

}  // namespace
}  // namespace platform::host::display::terminal
