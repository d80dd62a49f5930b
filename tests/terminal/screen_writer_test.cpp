#include "platform/host/display/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
namespace {

class ScreenWriterTest : public testing::Test {
 protected:
  std::string Render(const machine::Frame& frame) {
    picture::ScanlineColours colours;
    picture::ResolveScanlineColours(frame, colours);
    CellGrid grid;
    ResolveCells(frame, colours, depth_, grid);
    std::string out;
    writer_.Render(grid, CursorOf(frame), out);
    return out;
  }

  static int CountSgr(const std::string& bytes) {
    int count = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      if (end < bytes.size() && bytes[end] == 'm' && bytes.compare(i, 4, "\x1b[0m") != 0) ++count;
    }
    return count;
  }

  ColourDepth depth_ = ColourDepth::kTrueColour;
  ScreenWriter writer_{depth_};
};

TEST_F(ScreenWriterTest, AnUnchangedFrameWritesNothing) {
  auto frame = MakeFrame('A', 0x1F);
  frame->cursor_enabled = true;
  frame->cursor_cell = 81;
  EXPECT_FALSE(Render(*frame).empty());
  EXPECT_EQ(Render(*frame), "");
  // Only the blink phase of the cursor changed: the terminal blinks its own cursor.
  frame->cursor_blink_on = !frame->cursor_blink_on;
  frame->number++;
  EXPECT_EQ(Render(*frame), "");
}

TEST_F(ScreenWriterTest, OneChangedCellWritesThatCellAlone) {
  auto frame = MakeFrame('A', 0x07);
  Render(*frame);
  SetCell(*frame, 10, 5, 'B', 0x07);
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[6;11HB\x1b[?2026l");
  SetCell(*frame, 11, 5, 'C', 0x4E);
  // The terminal's cursor is still just after the B: no move needed.
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[38;2;255;255;85;48;2;170;0;0mC\x1b[?2026l");
}

TEST_F(ScreenWriterTest, WithoutSynchronizedOutputTheUpdateHasNoBrackets) {
  writer_ = ScreenWriter(depth_, false);
  auto frame = MakeFrame('A', 0x07);
  EXPECT_EQ(Render(*frame).find("2026"), std::string::npos);
  SetCell(*frame, 10, 5, 'B', 0x07);
  EXPECT_EQ(Render(*frame), "\x1b[6;11HB");
}

TEST_F(ScreenWriterTest, ColoursAreSetOnlyWhereTheyChange) {
  auto frame = MakeFrame('x', 0x07);
  // Row 2: ten runs of eight cells, alternating two attributes.
  for (int column = 0; column < 80; ++column) SetCell(*frame, column, 2, 'y', (column / 8) % 2 ? 0x1E : 0x07);
  const std::string full = Render(*frame);
  // The page down to row 2's cells in its colours, row 2's others, the page again: the row is
  // written colour by colour, not with a change at each of its nine edges.
  EXPECT_EQ(CountSgr(full), 3);
  EXPECT_EQ(PrintedText(full).size(), 2000u);
  // A blank needs no foreground: a row of blanks among letters changes only the background.
  auto blanks = MakeFrame('x', 0x07);
  for (int column = 0; column < 80; ++column) SetCell(*blanks, column, 2, ' ', 0x0E);
  const std::string update = Render(*blanks);
  EXPECT_EQ(CountSgr(update), 0);  // the yellow foreground of the blanks is never needed
}

TEST_F(ScreenWriterTest, ARowIsWrittenInTheShorterOrder) {
  depth_ = ColourDepth::kAnsi16;
  writer_ = ScreenWriter(depth_);
  auto frame = MakeFrame(' ', 0x07);
  Render(*frame);
  // One yellow word in a grey row: left to right, two short colour changes cost less than
  // skipping the word and coming back for it.
  for (int column = 0; column < 80; ++column)
    SetCell(*frame, column, 5, column >= 40 && column < 45 ? 'y' : 'x', column >= 40 && column < 45 ? 0x0E : 0x07);
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[6H\x1b[37m" + std::string(40, 'x') + "\x1b[93myyyyy\x1b[37m" +
                                std::string(35, 'x') + "\x1b[?2026l");
  // Every other cell yellow: colour by colour, the grey ones in the colours as they stand, then
  // one change for the yellow ones, instead of eighty changes.
  for (int column = 0; column < 80; ++column)
    SetCell(*frame, column, 7, column % 2 ? 'y' : 'x', column % 2 ? 0x0E : 0x07);
  EXPECT_EQ(CountSgr(Render(*frame)), 1);
}

TEST_F(ScreenWriterTest, TheScreenIsDrawnAtItsOrigin) {
  writer_.SetOrigin(10, 3);
  auto frame = MakeFrame('A', 0x07);
  const std::string full = Render(*frame);
  EXPECT_NE(full.find("\x1b[4;11H"), std::string::npos);
  EXPECT_EQ(full.find("\x1b[1;1H"), std::string::npos);
  EXPECT_EQ(writer_.RowBelowScreen(), 28);
  SetCell(*frame, 79, 10, 'Z', 0x07);
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[14;90HZ\x1b[?2026l");
}

TEST_F(ScreenWriterTest, TheCursorTakesItsShortestMove) {
  struct Case {
    const char* what;
    int from_column, from_row;  // the cell written before: the cursor stands after it
    int column, row;
    const char* move;
  };
  const Case cases[] = {
      {"forward along the row", 10, 5, 20, 5, "\x1b[9C"},
      {"back along the row", 10, 5, 5, 5, "\x1b[6D"},
      {"to the row's start", 10, 5, 0, 5, "\r"},
      {"to the next row's start", 10, 5, 0, 6, "\r\n"},
      {"to the next row, a column in", 10, 5, 1, 6, "\r\n\x1b[C"},
      {"from the last column, where the terminal may hold a wrap", 79, 5, 0, 6, "\r\n"},
      {"from the last column along its row", 79, 5, 40, 5, "\x1b[41G"},
      {"to another row", 10, 5, 40, 12, "\x1b[13;41H"},
      {"to the top left", 10, 5, 0, 0, "\x1b[H"},
  };
  for (const Case& c : cases) {
    writer_ = ScreenWriter(depth_);
    // The cells on the way are in other colours: a move, never the cells written again.
    auto frame = MakeFrame('A', 0x1F);
    Render(*frame);
    SetCell(*frame, c.from_column, c.from_row, 'B', 0x07);
    Render(*frame);
    SetCell(*frame, c.column, c.row, 'C', 0x07);
    EXPECT_EQ(Render(*frame), std::string("\x1b[?2026h") + c.move + "C\x1b[?2026l") << c.what;
  }
}

TEST_F(ScreenWriterTest, CellsOnTheWayAreWrittenAgainWhereThatIsShorter) {
  struct Case {
    const char* what;
    int from_column, from_row;  // the cell written before: the cursor stands after it
    int column, row;
    const char* bytes;  // up to the C
  };
  // The page is "A"s with a "▀" at column 30 of row 5, all in the colours of the changed cells.
  const Case cases[] = {
      {"two blanks between words", 10, 5, 13, 5, "AA"},
      {"as long as the move", 10, 5, 15, 5, "AAAA"},
      {"longer than the move", 10, 5, 16, 5, "\x1b[5C"},
      {"a half block, as long as the move", 29, 5, 31, 5, "\u2580"},
      {"to the next row, a column in", 10, 5, 1, 6, "\r\nA"},
      {"back to a column near the row's start", 10, 5, 2, 5, "\rAA"},
      {"over a cell in other colours", 40, 5, 43, 5, "\x1b[2C"},
  };
  for (const Case& c : cases) {
    writer_ = ScreenWriter(depth_);
    auto frame = MakeFrame('A', 0x07);
    SetCell(*frame, 30, 5, 0xDF, 0x07);
    SetCell(*frame, 42, 5, 'A', 0x1F);
    Render(*frame);
    SetCell(*frame, c.from_column, c.from_row, 'B', 0x07);
    Render(*frame);
    SetCell(*frame, c.column, c.row, 'C', 0x07);
    EXPECT_EQ(Render(*frame), std::string("\x1b[?2026h") + c.bytes + "C\x1b[?2026l") << c.what;
  }
}

TEST_F(ScreenWriterTest, TheEmulatedCursorIsTheTerminalCursor) {
  auto frame = MakeFrame(' ', 0x07);
  frame->cursor_enabled = false;
  EXPECT_NE(Render(*frame).find("\x1b[?25l"), std::string::npos);
  frame->cursor_enabled = true;
  frame->cursor_cell = 17 * 80 + 74;  // column 75, row 18
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[18;75H\x1b[?25h\x1b[?2026l");
  frame->cursor_cell = 17 * 80 + 75;
  // One cell on: the blank under the cursor written again is shorter than a move.
  EXPECT_EQ(Render(*frame), "\x1b[?2026h \x1b[?2026l");
  // A typed character: the cell, and the cursor is already where it belongs.
  SetCell(*frame, 75, 17, '1', 0x0F);
  frame->cursor_cell = 17 * 80 + 76;
  const std::string typed = Render(*frame);
  EXPECT_EQ(PrintedText(typed), U"1");
  EXPECT_EQ(typed.find("\x1b[18;77H"), std::string::npos);
}

TEST_F(ScreenWriterTest, TheCursorIsAnUnderlineFromEveryWholeRedrawOn) {
  auto frame = MakeFrame(' ', 0x07);
  EXPECT_NE(Render(*frame).find("\x1b[3 q"), std::string::npos);
  SetCell(*frame, 0, 0, 'x', 0x07);
  EXPECT_EQ(Render(*frame).find("\x1b[3 q"), std::string::npos) << "only when the screen is drawn anew";
  // After a child had the terminal, the shape is set again with the whole screen.
  writer_.Invalidate();
  EXPECT_NE(Render(*frame).find("\x1b[3 q"), std::string::npos);
}

TEST_F(ScreenWriterTest, NoPageByteReachesTheTerminalAsAControlCharacter) {
  auto frame = MakeFrame();
  for (int cell = 0; cell < 2000; ++cell) {
    SetCell(*frame, cell % 80, cell / 80, static_cast<std::uint8_t>(cell % 256), static_cast<std::uint8_t>(cell / 7));
  }
  const std::u32string printed = PrintedText(Render(*frame));
  EXPECT_EQ(printed.size(), 2000u);
  for (char32_t c : printed) {
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << static_cast<unsigned>(c);
  }
}

TEST_F(ScreenWriterTest, ARasterBandIsDrawnInHalfBlocks) {
  auto frame = MakeFrame(' ', 0x07);
  Render(*frame);
  // A red band from scanline 40 (the middle of row 2) to 79 (the end of row 4).
  AddDacChange(*frame, 40, 0, {63, 0, 0});
  AddDacChange(*frame, 80, 0, {0, 0, 0});
  const std::string band = Render(*frame);
  const std::u32string printed = PrintedText(band);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), U'\u2580'), 80);  // row 2: black over red
  EXPECT_EQ(std::count(printed.begin(), printed.end(), U' '), 160);      // rows 3 and 4: red
  EXPECT_EQ(printed.size(), 240u);
  EXPECT_EQ(CountSgr(band), 1);  // black over red, then red blanks need no change
}

TEST_F(ScreenWriterTest, PaletteColoursUseTheIndexedForm) {
  depth_ = ColourDepth::kPalette256;
  writer_ = ScreenWriter(depth_);
  auto frame = MakeFrame('A', 0x4F);
  EXPECT_NE(Render(*frame).find("\x1b[38;5;231;48;5;124m"), std::string::npos);
}

TEST_F(ScreenWriterTest, RunsOfEqualCellsAreRepeatedWhereThatIsShorter) {
  using Repeat = ScreenWriter::Repeat;
  struct Case {
    const char* what;
    Repeat repeat;
    int column, length;
    std::uint8_t character, attribute;
    const char* expected;  // the whole update
  };
  const Case cases[] = {
      {"ten letters", Repeat::kAny, 20, 10, 'x', 0x07, "\x1b[?2026h\x1b[3;21Hx\x1b[9b\x1b[?2026l"},
      {"ten letters, ASCII repeated", Repeat::kAscii, 20, 10, 'x', 0x07, "\x1b[?2026h\x1b[3;21Hx\x1b[9b\x1b[?2026l"},
      {"three box characters (3 bytes each)", Repeat::kAny, 20, 3, 0xC4, 0x07,
       "\x1b[?2026h\x1b[3;21H\u2500\x1b[2b\x1b[?2026l"},
      {"three box characters, ASCII repeated", Repeat::kAscii, 20, 3, 0xC4, 0x07,
       "\x1b[?2026h\x1b[3;21H\u2500\u2500\u2500\x1b[?2026l"},
      {"four letters: the count is no shorter", Repeat::kAny, 20, 4, 'x', 0x07, "\x1b[?2026h\x1b[3;21Hxxxx\x1b[?2026l"},
      {"up to the last column", Repeat::kAny, 70, 10, 'x', 0x07, "\x1b[?2026h\x1b[3;71Hx\x1b[9b\x1b[?2026l"},
      // A repeat that stops one short of the last column puts some terminals in the pending wrap.
      {"up to the last column but one", Repeat::kAny, 60, 19, 'x', 0x07, "\x1b[?2026h\x1b[3;61Hx\x1b[17bx\x1b[?2026l"},
      {"no repeats", Repeat::kNone, 20, 10, 'x', 0x07, "\x1b[?2026h\x1b[3;21Hxxxxxxxxxx\x1b[?2026l"},
  };
  for (const Case& c : cases) {
    writer_ = ScreenWriter(depth_);
    writer_.SetRepeat(c.repeat);
    auto frame = MakeFrame('.', 0x07);
    Render(*frame);
    for (int k = 0; k < c.length; ++k) SetCell(*frame, c.column + k, 2, c.character, c.attribute);
    EXPECT_EQ(Render(*frame), c.expected) << c.what;
  }
}

TEST_F(ScreenWriterTest, ARepeatedRunStopsAtTheLastCellThatChanged) {
  writer_.SetRepeat(ScreenWriter::Repeat::kAny);
  auto frame = MakeFrame('x', 0x07);
  SetCell(*frame, 0, 0, '.', 0x07);
  Render(*frame);
  // The first cell becomes an x like the 79 after it: the row needs that one cell only.
  SetCell(*frame, 0, 0, 'x', 0x07);
  EXPECT_EQ(Render(*frame), "\x1b[?2026h\x1b[Hx\x1b[?2026l");
  // A full redraw of a page of one character is a repeat per row.
  writer_.Invalidate();
  const std::string full = Render(*frame);
  EXPECT_LT(full.size(), 25u * 20u);
  EXPECT_EQ(std::count(full.begin(), full.end(), 'b'), 25);
}

}  // namespace
}  // namespace platform::host::display::terminal
