// Per-scanline colours: the attribute map, the pel mask and each DAC change from its scanline on.

#include <gtest/gtest.h>

#include <memory>

#include "platform/host/picture/scanline_colours.h"
#include "tests/host/dac_levels.h"

namespace platform::host::picture {
namespace {

TEST(ScanlineColours, ChangesApplyFromTheirScanlineAndThroughTheAttributeMap) {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  frame->dac_changes[0] = {136, 0, 0, {10, 0, 0}};
  frame->dac_changes[1] = {137, 0, 0, {20, 0, 0}};
  frame->dac_changes[2] = {137, 0, 0x14, {0, 63, 0}};  // colour 6 shows DAC 14h
  frame->dac_changes[3] = {200, 300, 0, {63, 0, 0}};   // mid-scanline: whole scanlines from the next
  frame->dac_change_count = 4;
  auto colours = std::make_unique<picture::ScanlineColours>();
  picture::ResolveScanlineColours(*frame, *colours);
  EXPECT_EQ(colours->text[135][0], (picture::Rgb{0, 0, 0}));
  EXPECT_EQ(colours->text[136][0], (picture::Rgb{40, 0, 0}));
  EXPECT_EQ(colours->border[136], (picture::Rgb{40, 0, 0}));  // the overscan colour is DAC 0 too
  EXPECT_EQ(colours->text[137][0], (picture::Rgb{81, 0, 0}));
  EXPECT_EQ(colours->text[136][6], (picture::Rgb{170, 85, 0}));
  EXPECT_EQ(colours->text[137][6], (picture::Rgb{0, 255, 0}));
  EXPECT_EQ(colours->text[200][0], (picture::Rgb{81, 0, 0}));
  EXPECT_EQ(colours->text[201][0], (picture::Rgb{255, 0, 0}));
  EXPECT_EQ(colours->text[399][15], (picture::Rgb{255, 255, 255}));
}

TEST(ScanlineColours, EverySixBitLevelBecomesItsEightBitLevel) {
  for (int level = 0; level < 64; ++level) {
    const auto six = static_cast<std::uint8_t>(level);
    EXPECT_EQ(picture::Level8(six), test_reference::kScreenLevel[static_cast<std::size_t>(level)]) << "level " << level;
    // Each channel on its own.
    EXPECT_EQ(picture::ToRgb({six, 0, 0}),
              (picture::Rgb{test_reference::kScreenLevel[static_cast<std::size_t>(level)], 0, 0}));
    EXPECT_EQ(picture::ToRgb({0, 0, six}),
              (picture::Rgb{0, 0, test_reference::kScreenLevel[static_cast<std::size_t>(level)]}));
  }
}

}  // namespace
}  // namespace platform::host::picture
