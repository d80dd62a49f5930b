#include "platform/host/pixels/frame_appearance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

}  // namespace
}  // namespace platform::host::pixels
