// Terminals of 16 colours, of none (monochrome) and of a codeset other than UTF-8: the writer's
// bytes fed into a real terminal emulator (libvterm), and what it shows checked cell by cell.

#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/host/display/terminal/screen_writer.h"
#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
namespace {

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

class FewColoursTest : public testing::Test {
 protected:
  void Open(ColourDepth depth, GlyphSet glyphs) {
    depth_ = depth;
    writer_ = ScreenWriter(depth, false);
    writer_.SetGlyphSet(glyphs);
    vt_.reset(vterm_new(25, 80));
    vterm_set_utf8(vt_.get(), glyphs == GlyphSet::kUtf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }

  std::string Show(const machine::Frame& frame) {
    picture::ScanlineColours colours;
    picture::ResolveScanlineColours(frame, colours);
    CellGrid grid;
    ResolveCells(frame, colours, depth_, grid);
    std::string out;
    writer_.Render(grid, CursorOf(frame), out);
    vterm_input_write(vt_.get(), out.data(), out.size());
    return out;
  }

  VTermScreenCell CellAt(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  // Whether any SGR sequence in `bytes` has a colour parameter (30-49, 90-107).
  static bool SetsAColour(const std::string& bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
      const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
      if (end == std::string::npos || bytes[end] != 'm') continue;
      std::size_t from = at + 2;
      while (from < end) {
        const std::size_t stop = std::min(bytes.find(';', from), end);
        const int value = stop > from ? std::stoi(bytes.substr(from, stop - from)) : 0;
        if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) return true;
        from = stop + 1;
      }
    }
    return false;
  }
  static char32_t GlyphOf(const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; }
  static int IndexOf(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }

  ColourDepth depth_ = ColourDepth::kAnsi16;
  ScreenWriter writer_{ColourDepth::kAnsi16};
  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
};

TEST_F(FewColoursTest, SixteenColoursShowEachVgaColourAsItsAnsiColour) {
  Open(ColourDepth::kAnsi16, GlyphSet::kUtf8);
  constexpr int kAnsiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  auto frame = MakeFrame();
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      SetCell(*frame, foreground, background, 'A', static_cast<std::uint8_t>(background << 4 | foreground));
    }
  }
  const std::string out = Show(*frame);
  EXPECT_EQ(out.find("38;"), std::string::npos) << "no indexed or 24-bit forms";
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const VTermScreenCell cell = CellAt(foreground, background);
      EXPECT_EQ(IndexOf(cell.fg), kAnsiOfVga[foreground]) << foreground << " on " << background;
      EXPECT_EQ(IndexOf(cell.bg), kAnsiOfVga[background]) << foreground << " on " << background;
    }
  }
}

TEST_F(FewColoursTest, MonochromeIsBrightForIntensityAndReverseForBackgrounds) {
  Open(ColourDepth::kMonochrome, GlyphSet::kUtf8);
  struct Case {
    std::uint8_t character, attribute;
    char32_t glyph;
    bool bold, reverse;
  };
  const Case cases[] = {
      {'A', 0x07, U'A', false, false},  {'A', 0x0F, U'A', true, false},  {'A', 0x70, U'A', false, true},
      {'A', 0x1E, U'A', true, true},    {' ', 0x40, U' ', false, true},  {0xDB, 0x07, U'\u2588', false, false},
      {0xDB, 0x00, U' ', false, false}, {'A', 0x00, U' ', false, false},  // black on black: not seen
  };
  auto frame = MakeFrame(' ', 0x00);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SetCell(*frame, static_cast<int>(i) * 2, 3, cases[i].character, cases[i].attribute);
  }
  const std::string out = Show(*frame);
  EXPECT_EQ(out.find("38;"), std::string::npos);
  EXPECT_FALSE(SetsAColour(out)) << "no colours at all";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const VTermScreenCell cell = CellAt(static_cast<int>(i) * 2, 3);
    SCOPED_TRACE(i);
    EXPECT_EQ(GlyphOf(cell), cases[i].glyph);
    if (cases[i].glyph != U' ') {
      EXPECT_EQ(cell.attrs.bold != 0, cases[i].bold);
    }
    EXPECT_EQ(cell.attrs.reverse != 0, cases[i].reverse);
  }
  // The cells between, black blanks, are neither.
  EXPECT_EQ(CellAt(1, 3).attrs.reverse, 0u);
}

TEST_F(FewColoursTest, AnotherCodesetGetsLineGraphicsAndAsciiAndNoByteAbove7Fh) {
  Open(ColourDepth::kAnsi16, GlyphSet::kDecGraphics);
  auto frame = MakeFrame();
  for (int character = 0; character < 256; ++character) {
    SetCell(*frame, character % 80, character / 80, static_cast<std::uint8_t>(character), 0x1F);
  }
  const std::string out = Show(*frame);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }));
  const auto at = [&](int character) { return CellAt(character % 80, character / 80); };
  struct Case {
    int character;
    char32_t shown;  // as libvterm reads the DEC special graphics
  };
  const Case cases[] =
      {
          {0xC4, U'\u2500'}, {0xCD, U'\u2500'}, {0xB3, U'\u2502'}, {0xDA, U'\u250C'},
          {0xBC, U'\u2518'}, {0xC5, U'\u253C'}, {0xB1, U'\u2592'}, {'A', U'A'},
          {0x82, U'e'},      {0x18, U'^'},      {0xDB, U' '},  // a block: a space in its colour
      };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(at(c.character)), c.shown) << "character " << c.character;
  EXPECT_EQ(IndexOf(at(0xDB).bg), 15) << "the block's own colour";
  // The update ends in ASCII again, whatever is written next.
  SetCell(*frame, 79, 24, 0xC4, 0x1F);  // an update of one line character
  Show(*frame);
  vterm_input_write(vt_.get(), "\x1b[10;1Hq", 8);
  EXPECT_EQ(GlyphOf(CellAt(0, 9)), U'q');
}

TEST_F(FewColoursTest, AsciiOnlyWhereTheTerminalHasNoLineGraphics) {
  Open(ColourDepth::kAnsi16, GlyphSet::kAscii);
  auto frame = MakeFrame();
  const std::uint8_t characters[] = {0xC4, 0xB3, 0xC9, 0xB0, 0x82};
  const char32_t shown[] = {U'-', U'|', U'+', U'.', U'e'};
  for (int i = 0; i < 5; ++i) SetCell(*frame, i, 0, characters[i], 0x07);
  const std::string out = Show(*frame);
  EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GlyphOf(CellAt(i, 0)), shown[i]) << i;
}

// The pages' big letters are half and full blocks: in ASCII the half blocks keep their shape
// (the upper one high, the lower one low) and the full block is its colour, so that "SO LONG"
// does not read "IO LONO". A blank that a colour change splits (the raster bar) is one colour,
// not the page's upper half block.
TEST_F(FewColoursTest, BlockLettersKeepTheirShapesWithoutUtf8) {
  for (const GlyphSet glyphs : {GlyphSet::kAscii, GlyphSet::kDecGraphics}) {
    SCOPED_TRACE(glyphs == GlyphSet::kAscii ? "ASCII" : "DEC graphics");
    Open(ColourDepth::kAnsi16, glyphs);
    auto frame = MakeFrame(' ', 0x00);
    const std::uint8_t blocks[] = {0xDF, 0xDC, 0xDB, 0xDD, 0xDE};
    const char32_t shown[] = {U'"', U'_', U' ', U'[', U']'};
    for (int i = 0; i < 5; ++i) SetCell(*frame, i, 2, blocks[i], 0x0F);
    AddDacChange(*frame, 5 * 16 + 8, 0, {42, 0, 0});  // red from the middle of row 5 on
    Show(*frame);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GlyphOf(CellAt(i, 2)), shown[i]) << "block " << i;
    EXPECT_EQ(IndexOf(CellAt(2, 2).bg), 15) << "the full block in its colour";
    EXPECT_EQ(IndexOf(CellAt(0, 2).fg), 15) << "the half block in its colour";
    EXPECT_EQ(GlyphOf(CellAt(40, 5)), U' ') << "a split blank";
    EXPECT_EQ(IndexOf(CellAt(40, 5).bg), 0) << "in its upper half's colour";
    EXPECT_EQ(GlyphOf(CellAt(40, 6)), U' ');
    EXPECT_EQ(IndexOf(CellAt(40, 6).bg), 1) << "below: the red";
  }
}

}  // namespace
}  // namespace platform::host::display::terminal
