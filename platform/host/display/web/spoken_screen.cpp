#include "platform/host/display/web/spoken_screen.h"

namespace platform::host::display::web {

void SpokenScreen::OnFrame(const machine::Frame& frame) {
  if (!frame.unchanged) {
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
