// The writer's bytes fed into a real terminal emulator (libvterm): what the emulated screen
// shows must be what the terminal ends up showing, cell by cell, after any sequence of frames.

#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <tuple>

#include "bench/terminal/show_frames.h"
#include "platform/host/display/terminal/cell_resolver.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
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
    picture::ResolveScanlineColours(frame, colours_);
    ResolveCells(frame, colours_, ColourDepth::kTrueColour, grid_);
    std::string out;
    writer_.Render(grid_, CursorOf(frame), out);
    vterm_input_write(vt_.get(), out.data(), out.size());
    return out.size();
  }

  VTermScreenCell CellAt(int column, int row, bool as_rgb = true) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row + origin_row_, column + origin_column_}, &cell);
    if (as_rgb) {
      vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
      vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
    }
    return cell;
  }

  static picture::Rgb RgbOf(const VTermColor& colour) { return {colour.rgb.red, colour.rgb.green, colour.rgb.blue}; }
  // The key of a colour the terminal shows: its RGB in 24-bit colour (where the writer also
  // names black and white by index), else the index of the palette entry (none for the
  // terminal's default colour, which no cell is written in).
  static constexpr ColourKey kNoKey = ~ColourKey{0};
  ColourKey KeyShown(VTermColor colour) const {
    if (depth_ == ColourDepth::kTrueColour) {
      vterm_screen_convert_color_to_rgb(screen_, &colour);
      return PackRgb(RgbOf(colour));
    }
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : kNoKey;
  }
  static char32_t GlyphOf(const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; }

  // Every cell of the terminal against the grid last rendered.
  void ExpectTerminalShowsGrid(const char* when) {
    for (int row = 0; row < machine::kTextRows; ++row) {
      for (int column = 0; column < machine::kTextColumns; ++column) {
        const TerminalCell& want = grid_[static_cast<std::size_t>(row * 80 + column)];
        const VTermScreenCell got = CellAt(column, row, false);
        ASSERT_EQ(GlyphOf(got), want.glyph()) << when << " at " << column << "," << row;
        if (want.uses_foreground()) {
          ASSERT_EQ(KeyShown(got.fg), want.foreground()) << when << " at " << column << "," << row;
        }
        if (want.uses_background()) {
          ASSERT_EQ(KeyShown(got.bg), want.background()) << when << " at " << column << "," << row;
        }
      }
    }
  }

  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  ColourDepth depth_ = ColourDepth::kTrueColour;
  ScreenWriter writer_{ColourDepth::kTrueColour};
  picture::ScanlineColours colours_{};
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
    ASSERT_EQ(GlyphOf(got), text::kCodePage437[static_cast<std::size_t>(character)]) << "character " << character;
    const picture::Rgb foreground =
        picture::ToRgb(frame->dac[machine::DacIndexOfColour(frame->attributes, attribute & 15)]);
    const picture::Rgb background =
        picture::ToRgb(frame->dac[machine::DacIndexOfColour(frame->attributes, attribute >> 4)]);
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

// The frames the show makes most, through the resolver and the writer into the terminal at each
// colour depth and with each kind of repeat: the bar sweeping behind the black title, a page
// fading in, its blinking cells blinking, the next page. Each frame's grid is what the
// terminal then shows.
TEST_F(VTermScreenTest, TheShowsFramesArriveAtEveryColourDepth) {
  using Repeat = ScreenWriter::Repeat;
  for (const ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::kPalette256, ColourDepth::kAnsi16}) {
    for (const Repeat repeat : {Repeat::kNone, Repeat::kAscii, Repeat::kAny}) {
      SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(depth) << ", repeats "
                                      << static_cast<int>(repeat));
      OpenTerminal(80, 25);
      depth_ = depth;
      writer_ = ScreenWriter(depth);
      writer_.SetRepeat(repeat);
      CellResolver resolver(depth);
      const auto show = [&](const machine::Frame& frame, const std::string& what) {
        const RowMask rows = resolver.Resolve(frame);
        std::string out;
        writer_.Render(resolver.grid(), CursorOf(frame), out, rows);
        vterm_input_write(vt_.get(), out.data(), out.size());
        grid_ = resolver.grid();
        ExpectTerminalShowsGrid(what.c_str());
      };
      auto title = PageFrame(pages::TitlePage);
      show(*title, "title");
      for (int top = 0; top < 280; top += 7) {
        BarFrame(*title, top);
        show(*title, "bar at " + std::to_string(top));
        if (HasFailure()) return;
      }
      auto menu = PageFrame(pages::MenuPage);
      for (int cell = 0; cell < 2000; cell += 37) {
        SetCell(*menu, cell % 80, cell / 80, 'B', static_cast<std::uint8_t>(0x80 | cell % 128));
      }
      const machine::DacTable standard = menu->dac;
      for (int step = 0; step <= 16; ++step) {
        for (std::size_t entry = 0; entry < standard.size(); ++entry) {
          const machine::DacEntry& full = standard[entry];
          menu->dac[entry] = {static_cast<std::uint8_t>(full.red * step / 16),
                              static_cast<std::uint8_t>(full.green * step / 16),
                              static_cast<std::uint8_t>(full.blue * step / 16)};
        }
        show(*menu, "fade step " + std::to_string(step));
      }
      for (int flip = 0; flip < 3; ++flip) {
        menu->attribute_blink_on = !menu->attribute_blink_on;
        show(*menu, "blink " + std::to_string(flip));
      }
      show(*PageFrame(pages::IntroPage), "the next page");
    }
  }
}

// Behind the title the bar changes every cell of its rows in every frame. Written colour by
// colour, in the forms that need the fewest changes, a frame takes under 2.5 KB in 24-bit colour
// on a terminal that repeats only ASCII (as tmux does); left to right as it comes it took 3.6.
TEST_F(VTermScreenTest, ARasterBarFrameBehindTheTitleTakesUnderTwoAndAHalfKilobytes) {
  OpenTerminal(80, 25);
  writer_.SetRepeat(ScreenWriter::Repeat::kAscii);
  CellResolver resolver(ColourDepth::kTrueColour);
  auto frame = PageFrame(pages::TitlePage);
  std::string out;
  writer_.Render(resolver.grid(), CursorOf(*frame), out, resolver.Resolve(*frame));
  std::size_t bytes = 0;
  constexpr int kFrames = 128;  // one sweep down and up, as the title's table moves it
  for (int i = 0; i < kFrames; ++i) {
    BarFrame(*frame, static_cast<int>((std::sin(i * M_PI / 64) + 1) * 135));
    const RowMask rows = resolver.Resolve(*frame);
    out.clear();
    writer_.Render(resolver.grid(), CursorOf(*frame), out, rows);
    bytes += out.size();
    vterm_input_write(vt_.get(), out.data(), out.size());
  }
  grid_ = resolver.grid();
  ExpectTerminalShowsGrid("after the sweep");
  EXPECT_LT(bytes / kFrames, 2500u);
}

// Feeds the writer's bytes to the terminal, doing the palette changes (OSC 4, OSC 104) that
// libvterm does not: they go to its palette, whose entries the indexed colours show. As st does,
// an OSC 4 sets one entry, the first it names: what follows in the same sequence is not taken.
class PaletteTerminal {
 public:
  explicit PaletteTerminal(VTerm* vt) : vt_(vt), state_(vterm_obtain_state(vt)) {
    for (int entry = 0; entry < 16; ++entry) vterm_state_get_palette_color(state_, entry, &defaults_[entry]);
  }

  void Feed(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t osc = bytes.find("\x1b]", at);
      vterm_input_write(vt_, bytes.data() + at, (osc == std::string::npos ? bytes.size() : osc) - at);
      if (osc == std::string::npos) return;
      const std::size_t end = bytes.find("\x1b\\", osc);
      ASSERT_NE(end, std::string::npos);
      Apply(bytes.substr(osc + 2, end - osc - 2));
      at = end + 2;
    }
  }
  bool changed() const { return changed_; }

 private:
  void Apply(const std::string& command) {
    if (command == "104") {
      for (int entry = 0; entry < 16; ++entry) vterm_state_set_palette_color(state_, entry, &defaults_[entry]);
      changed_ = false;
      return;
    }
    ASSERT_EQ(command.rfind("4;", 0), 0u) << command;
    int entry = 0;
    unsigned red = 0, green = 0, blue = 0;
    ASSERT_EQ(std::sscanf(command.c_str() + 2, "%d;rgb:%2x/%2x/%2x", &entry, &red, &green, &blue), 4) << command;
    VTermColor colour;
    vterm_color_rgb(&colour, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                    static_cast<std::uint8_t>(blue));
    vterm_state_set_palette_color(state_, entry, &colour);
    changed_ = true;
  }

  VTerm* vt_;
  VTermState* state_;
  VTermColor defaults_[16];
  bool changed_ = false;
};

TEST_F(VTermScreenTest, PaletteModeShowsTheSameColoursInAFewBytesAndLeavesThemPlain) {
  OpenTerminal(80, 25);
  PaletteTerminal terminal(vt_.get());
  ScreenWriter writer(ColourDepth::kTrueColour);
  writer.SetPaletteMode(true);
  CellResolver in_palette(ColourDepth::kTrueColour), plain(ColourDepth::kTrueColour);
  in_palette.SetPaletteMode(true);
  auto frame = MakeFrame();
  for (int cell = 0; cell < 2000; ++cell) {
    SetCell(*frame, cell % 80, cell / 80, static_cast<std::uint8_t>("A \xdb\xdf\xdc\xb1z"[cell % 7]),
            static_cast<std::uint8_t>(cell * 13 % 128));
  }
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(step);
    frame->dac_change_count = 0;
    const bool fading = step < 20;
    if (fading) {
      // The 16 colours one step darker, as a fade does in the retrace.
      for (int c = 0; c < 16; ++c) {
        machine::DacEntry& entry = frame->dac[machine::DacIndexOfColour(frame->attributes, c)];
        entry = {static_cast<std::uint8_t>(entry.red * 9 / 10), static_cast<std::uint8_t>(entry.green * 9 / 10),
                 static_cast<std::uint8_t>(entry.blue * 9 / 10)};
      }
    } else {
      // A band on DAC 0, and a cell that changes.
      for (int line = 0; line < 40; ++line) {
        AddDacChange(*frame, step * 7 + line, 0, {static_cast<std::uint8_t>(line), 0, 0});
      }
      AddDacChange(*frame, step * 7 + 40, 0, {0, 0, 0});
      SetCell(*frame, step, 3, 'Q', 0x1E);
    }
    const RowMask rows = in_palette.Resolve(*frame);
    writer.SetPalette(in_palette.palette());
    std::string out;
    writer.Render(in_palette.grid(), CursorOf(*frame), out, rows);
    terminal.Feed(out);
    if (fading && step > 0) {
      EXPECT_LE(out.size(), 400u) << "a fade step is its palette changes";
    }
    plain.Resolve(*frame);
    grid_ = plain.grid();
    ExpectTerminalShowsGrid("in palette mode");
  }
  std::string out;
  writer.AppendLeavingPalette(true, out);
  terminal.Feed(out);
  EXPECT_FALSE(terminal.changed());
  ExpectTerminalShowsGrid("after leaving palette mode");
}

// A 16-colour terminal that takes palette changes: its entries hold the text colours, so a colour
// that is none of them (the band's levels on DAC 0) must take the entry nearest it, not the ANSI
// number of its own nearest colour, whose entry now holds another text colour.
TEST_F(VTermScreenTest, InSixteenColoursTheBandTakesThePaletteEntryNearestIt) {
  OpenTerminal(80, 25);
  PaletteTerminal terminal(vt_.get());
  ScreenWriter writer(ColourDepth::kAnsi16);
  writer.SetPaletteMode(true);
  CellResolver resolver(ColourDepth::kAnsi16);
  resolver.SetPaletteMode(true);
  auto frame = MakeFrame(' ', 0x07);
  SetCell(*frame, 0, 0, 'A', 0x1E);  // yellow on blue above the band
  // A red band over rows 5 to 9 (scanlines 80 to 159), bright in the middle.
  for (int line = 0; line < 80; ++line) {
    const int level = 63 - std::abs(line - 40) * 63 / 40;
    AddDacChange(*frame, 80 + line, 0, {static_cast<std::uint8_t>(level), 0, 0});
  }
  AddDacChange(*frame, 160, 0, {0, 0, 0});
  const RowMask rows = resolver.Resolve(*frame);
  writer.SetPalette(resolver.palette());
  std::string out;
  writer.Render(resolver.grid(), CursorOf(*frame), out, rows);
  terminal.Feed(out);
  EXPECT_EQ(RgbOf(CellAt(0, 0).bg), (picture::Rgb{0x00, 0x00, 0xAA})) << "a text colour is its own entry";
  EXPECT_EQ(RgbOf(CellAt(0, 0).fg), (picture::Rgb{0xFF, 0xFF, 0x55}));
  bool lit = false;
  for (int row = 5; row < 10; ++row) {
    const picture::Rgb shown = RgbOf(CellAt(40, row).bg);
    // Black, red or light red: the hue of the band, never blue or grey.
    EXPECT_EQ(shown.green, shown.blue) << "row " << row;
    EXPECT_TRUE(shown.red > shown.green || shown.red == 0) << "row " << row << " keeps the band's hue";
    lit = lit || shown.red > shown.green;
  }
  EXPECT_TRUE(lit) << "the band's bright rows show as a red entry, not black";
}

// A terminal larger than the screen: around it, each row shows the border colour (DAC 0) of the
// text row beside it, half a row at a time; above and below, the first and last half row's.
TEST_F(VTermScreenTest, TheSurroundShowsTheBorderColourBesideEachRow) {
  OpenTerminal(100, 31);
  origin_column_ = 10;
  origin_row_ = 3;
  writer_.SetOrigin(origin_column_, origin_row_);
  writer_.SetTerminalSize(100, 31);
  BorderResolver border(ColourDepth::kTrueColour);
  const picture::Rgb black{0, 0, 0}, red{0xAA, 0, 0};
  const auto surround = [&](int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << column << "," << row << ": the terminal's own ground";
    vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
    vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
    return cell;
  };
  const auto expect_row = [&](int row, picture::Rgb upper, picture::Rgb lower) {
    for (int column : {0, 9, 90, 99}) {
      const VTermScreenCell cell = surround(column, row);
      if (upper == lower) {
        EXPECT_EQ(GlyphOf(cell), U' ') << column << "," << row;
        EXPECT_EQ(RgbOf(cell.bg), upper) << column << "," << row;
      } else {
        EXPECT_EQ(GlyphOf(cell), U'\u2580') << column << "," << row;
        EXPECT_EQ(RgbOf(cell.fg), upper) << column << "," << row;
        EXPECT_EQ(RgbOf(cell.bg), lower) << column << "," << row;
      }
    }
  };
  auto frame = MakeFrame(' ', 0x07);
  AddDacChange(*frame, 32, 0, {42, 0, 0});  // text row 2, whole
  AddDacChange(*frame, 48, 0, {0, 0, 0});
  writer_.SetBorder(border.Resolve(*frame));
  Show(*frame);
  expect_row(0, black, black);
  expect_row(3 + 1, black, black);
  expect_row(3 + 2, red, red);
  expect_row(30, black, black);
  ExpectTerminalShowsGrid("band on row 2");

  // The band a half row lower and one at the top: only the changed rows are painted again.
  frame->dac_change_count = 0;
  AddDacChange(*frame, 0, 0, {42, 0, 0});
  AddDacChange(*frame, 8, 0, {0, 0, 0});
  AddDacChange(*frame, 40, 0, {42, 0, 0});
  AddDacChange(*frame, 56, 0, {0, 0, 0});
  writer_.SetBorder(border.Resolve(*frame));
  Show(*frame);
  expect_row(0, red, red);  // above: the first half row's colour
  expect_row(3, red, black);
  expect_row(3 + 2, black, red);
  expect_row(3 + 3, red, black);
  expect_row(3 + 4, black, black);
  ExpectTerminalShowsGrid("band moved");
  writer_.SetBorder(border.Resolve(*frame));
  EXPECT_EQ(Show(*frame), 0u);
}

}  // namespace
}  // namespace platform::host::display::terminal
