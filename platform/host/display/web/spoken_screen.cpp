#include "platform/host/display/web/spoken_screen.h"

namespace platform::host::display::web {

bool SpokenScreen::LooksAsLastLookedAt(const machine::Frame& frame) {
  TextColours colours;
  for (int colour = 0; colour < 16; ++colour) {
    colours[static_cast<std::size_t>(colour)] =
        frame.dac[machine::DacIndexOfColour(frame.attributes, colour) & frame.pel_mask];
  }
  const bool same = has_looked_ && frame.text == looked_text_ && colours == looked_colours_ &&
                    frame.attributes.mode_control == looked_mode_control_;
  has_looked_ = true;
  looked_text_ = frame.text;
  looked_colours_ = colours;
  looked_mode_control_ = frame.attributes.mode_control;
  return same;
}

void SpokenScreen::OnFrame(const machine::Frame& frame) {
  // Most frames of a band or a blink change nothing the words depend on.
  if (!frame.unchanged && !LooksAsLastLookedAt(frame)) {
    ScreenRows words = ScreenWords(frame);
    if (words != candidate_) {
      candidate_ = std::move(words);
      candidate_since_ = frame.start_time;
      candidate_spoken_ = false;
    }
  }
  if (candidate_spoken_) return;
  if (frame.start_time - candidate_since_ < machine::Milliseconds(kSettleMs) && !frame.program_ended) return;
  candidate_spoken_ = true;
  std::string text;
  for (std::size_t row = 0; row < candidate_.size(); ++row) {
    if (candidate_[row].empty() || candidate_[row] == spoken_[row]) continue;
    if (!text.empty()) text += '\n';
    text += candidate_[row];
  }
  spoken_ = candidate_;
  if (!text.empty()) speak_(text);
}

}  // namespace platform::host::display::web
