#pragma once

// What the page's live region reads out: the show's transcript, entry by entry as the screen's
// text settles (a page that comes up, in full; a row typed or filled in over it, once it holds
// still), each as its text without time or layout. The .txt recording writes the same entries.

#include <string>

#include "platform/host/screen_text/transcript.h"
#include "platform/machine/frame.h"
#include "platform/machine/frame_sink.h"

namespace platform::host::display::web {

class SpokenScreen final : public machine::FrameSink {
 public:
  // `speak` is given each entry's text to read, rows separated by '\n', on the program's thread.
  explicit SpokenScreen(void (*speak)(const std::string& text));

  void OnFrame(const machine::Frame& frame) override;

 private:
  void (*speak_)(const std::string& text);
  screen_text::Transcript transcript_;
};

}  // namespace platform::host::display::web
