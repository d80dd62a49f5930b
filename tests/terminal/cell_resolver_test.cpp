// The incremental resolver gives, frame after frame, the grid that resolving each frame from
// scratch gives, and names every row whose cells changed.

#include "platform/host/display/terminal/cell_resolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "tests/terminal/test_frames.h"

namespace platform::host::display::terminal {
namespace {

CellGrid FromScratch(const machine::Frame& frame, ColourDepth depth) {
  auto colours = std::make_unique<picture::ScanlineColours>();
  picture::ResolveScanlineColours(frame, *colours);
  CellGrid grid;
  ResolveCells(frame, *colours, depth, grid);
  return grid;
}

bool SameCell(const TerminalCell& a, const TerminalCell& b) { return a.glyph() == b.glyph() && a.LooksLike(b); }

// A page of text in every attribute, some blinking, with blocks and half blocks in it.
std::unique_ptr<machine::Frame> MixedPage() {
  auto frame = MakeFrame();
  const std::uint8_t characters[] = {' ', 'A', 0xDB, 0xDF, 0xDC, 0x00, 0xB1, 'z', 0xFF};
  for (int cell = 0; cell < machine::kTextColumns * machine::kTextRows; ++cell) {
    frame->text[static_cast<std::size_t>(cell * 2)] = characters[cell % 9];
    frame->text[static_cast<std::size_t>(cell * 2 + 1)] = static_cast<std::uint8_t>(cell * 7 % 256);
  }
  return frame;
}

void AddChange(machine::Frame& frame, int scanline, int x, std::uint8_t index, machine::DacEntry colour) {
  frame.dac_changes[static_cast<std::size_t>(frame.dac_change_count++)] = {
      static_cast<std::uint16_t>(scanline), static_cast<std::uint16_t>(x), index, colour};
}

// One frame after another, as a display gets them.
using Step = std::function<void(machine::Frame&, int n)>;

void ExpectSameAsFromScratch(const char* what, const Step& step, int frames) {
  for (const ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::kPalette256}) {
    CellResolver resolver(depth);
    auto frame = MixedPage();
    CellGrid before{};
    for (int n = 0; n < frames; ++n) {
      step(*frame, n);
      const RowMask rows = resolver.Resolve(*frame);
      const CellGrid expected = FromScratch(*frame, depth);
      for (int row = 0; row < machine::kTextRows; ++row) {
        for (int column = 0; column < machine::kTextColumns; ++column) {
          const auto i = static_cast<std::size_t>(row * machine::kTextColumns + column);
          ASSERT_TRUE(SameCell(resolver.grid()[i], expected[i]))
              << what << ", frame " << n << ", cell " << column << "," << row
              << (depth == ColourDepth::kTrueColour ? " (24-bit)" : " (256)");
          if (n > 0 && !SameCell(before[i], expected[i])) {
            ASSERT_NE(rows & RowMask{1} << row, 0u) << what << ", frame " << n << ": row " << row << " changed unnamed";
          }
        }
      }
      if (n == 0) {
        EXPECT_EQ(rows, kAllRows) << what;
      }
      before = expected;
    }
  }
}

TEST(CellResolverTest, GivesTheGridOfResolvingEachFrameAfresh) {
  struct Case {
    const char* what;
    Step step;
    int frames;
  };
  const Case cases[] = {
      {"a bar of DAC 0 moving down by 3 scanlines a frame",
       [](machine::Frame& f, int n) {
         f.dac_change_count = 0;
         for (int line = 0; line < 128; ++line) {
           const int level = line < 64 ? line : 127 - line;
           AddChange(f, n * 3 + line, 0, 0, {static_cast<std::uint8_t>(level), 0, 0});
         }
         AddChange(f, n * 3 + 128, 0, 0, {0, 0, 0});
       },
       100},
      {"a fade of the 16 colours, one step a frame",
       [](machine::Frame& f, int n) {
         f.dac_change_count = 0;
         for (int c = 0; c < 16; ++c) {
           machine::DacEntry& entry = f.dac[machine::DacIndexOfColour(f.attributes, c)];
           entry = {static_cast<std::uint8_t>(entry.red * 15 / 16), static_cast<std::uint8_t>(entry.green * 7 / 8),
                    static_cast<std::uint8_t>(entry.blue * 3 / 4)};
         }
         (void)n;
       },
       40},
      {"a new page, then the attribute blink phase every 16 frames",
       [](machine::Frame& f, int n) {
         if (n == 5) SetCell(f, 10, 12, 'Q', 0x9E);
         if (n == 9) f.text.fill(0x41);
         f.attribute_blink_on = n / 16 % 2 == 0;
       },
       48},
      {"blinking off and on in mode control, then another attribute map and pel mask",
       [](machine::Frame& f, int n) {
         f.attribute_blink_on = n % 2 == 0;
         f.attributes.mode_control = n % 4 < 2 ? 0x0C : 0x04;
         if (n == 6) f.attributes.palette[7] = 0x3F;
         if (n == 7) f.pel_mask = 0x0F;
       },
       10},
      {"changes mid-scanline, several per scanline, to unshown entries and past the display",
       [](machine::Frame& f, int n) {
         f.dac_change_count = 0;
         AddChange(f, 7, 300, 7, {63, 0, 0});  // from scanline 8
         AddChange(f, 8, 0, 7, {0, 63, 0});    // the same scanline
         AddChange(f, 8, 0, 200, {1, 2, 3});   // an entry no text colour shows
         AddChange(f, 20 + n, 719, 200, {3, 2, 1});
         AddChange(f, 24 + n, 0, 0x38, {9, 9, 9});  // colour 8
         AddChange(f, 24 + n, 5, 0x38, {40, 9, 9});
         AddChange(f, 399, 719, 0, {63, 63, 63});  // shows from the next frame
       },
       12},
  };
  for (const Case& c : cases) ExpectSameAsFromScratch(c.what, c.step, c.frames);
}

TEST(CellResolverTest, RandomChangeListsGiveTheSameGrid) {
  std::mt19937 random(13);
  const Step step = [&random](machine::Frame& f, int) {
    f.dac_change_count = 0;
    int scanline = static_cast<int>(random() % 40);
    while (scanline < 410) {
      const auto index = static_cast<std::uint8_t>(
          random() % 3 == 0 ? random() % 256
                            : machine::DacIndexOfColour(f.attributes, static_cast<int>(random() % 16)));
      AddChange(f, scanline, static_cast<int>(random() % 3 == 0 ? random() % 720 : 0), index,
                {static_cast<std::uint8_t>(random() % 64), static_cast<std::uint8_t>(random() % 64),
                 static_cast<std::uint8_t>(random() % 64)});
      scanline += static_cast<int>(random() % 24);
    }
    if (random() % 5 == 0) SetCell(f, static_cast<int>(random() % 80), static_cast<int>(random() % 25), 'x', 0x4E);
  };
  ExpectSameAsFromScratch("random change lists", step, 200);
}

TEST(CellResolverTest, AnUnchangedFrameNamesNoRow) {
  CellResolver resolver(ColourDepth::kPalette256);
  auto frame = MixedPage();
  AddChange(*frame, 100, 0, 0, {63, 0, 0});
  EXPECT_EQ(resolver.Resolve(*frame), kAllRows);
  EXPECT_EQ(resolver.Resolve(*frame), 0u);
  frame->attribute_blink_on = !frame->attribute_blink_on;
  EXPECT_NE(resolver.Resolve(*frame), 0u);  // the page blinks
  resolver.Invalidate();
  EXPECT_EQ(resolver.Resolve(*frame), kAllRows);
}

}  // namespace
}  // namespace platform::host::display::terminal
