#include "platform/host/display/web/spoken_screen.h"

namespace platform::host::display::web {

SpokenScreen::SpokenScreen(void (*speak)(const std::string& text))
    : speak_(speak), transcript_([this](const screen_text::TranscriptEntry& entry) {
        const std::string text = screen_text::EntryText(entry);
        if (!text.empty()) speak_(text);
      }) {}

void SpokenScreen::OnFrame(const machine::Frame& frame) {
  transcript_.Add(frame, frame.start_time);
  // The last screen: what is still settling is read now.
  if (frame.program_ended) transcript_.Finish(frame.start_time);
}

}  // namespace platform::host::display::web
