#pragma once

// What the page's live region reads out: the words of each screen once it has settled (the same
// words for a moment, so that a line being typed or a page fading in is read once, not letter by
// letter), and of a screen after the first only the rows that changed.

#include <array>
#include <cstdint>
#include <string>

#include "platform/host/display/web/screen_words.h"
#include "platform/machine/attribute_registers.h"
#include "platform/machine/clock.h"
#include "platform/machine/dac_table.h"
#include "platform/machine/frame.h"
#include "platform/machine/frame_sink.h"

namespace platform::host::display::web {

class SpokenScreen final : public machine::FrameSink {
 public:
  // How long the words must hold still to be read.
  static constexpr std::uint64_t kSettleMs = 300;

  // `speak` is given the text to read, rows separated by '\n', on the program's thread.
  explicit SpokenScreen(void (*speak)(const std::string& text)) : speak_(speak) {}

  void OnFrame(const machine::Frame& frame) override;

 private:
  using TextColours = std::array<machine::DacEntry, 16>;
  // Whether the frame has the text, the 16 text colours and the blink mode of the frame looked
  // at last (which it then becomes).
  bool LooksAsLastLookedAt(const machine::Frame& frame);

  void (*speak_)(const std::string& text);
  bool has_looked_ = false;
  std::array<std::uint8_t, machine::kTextPageBytes> looked_text_{};
  TextColours looked_colours_{};
  std::uint8_t looked_mode_control_ = 0;
  ScreenRows candidate_{};
  machine::Dots candidate_since_ = 0;
  bool candidate_spoken_ = true;  // nothing to read before the first words
  ScreenRows spoken_{};
};

}  // namespace platform::host::display::web
