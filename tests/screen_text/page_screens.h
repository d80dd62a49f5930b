#pragma once

// Screens of the program's own pages, for the screen-text tests.

#include <cstring>

#include "pages/page_store.h"
#include "platform/host/screen_text/page_recognition.h"
#include "platform/machine/frame.h"

namespace screen_text_test {

inline platform::host::screen_text::ScreenBytes ScreenOf(pages::PageId page) {
  platform::host::screen_text::ScreenBytes screen;
  std::memcpy(screen.data(), pages::PageStore[page].data(), screen.size());
  return screen;
}

inline platform::machine::FrameState FrameOf(pages::PageId page) {
  platform::machine::FrameState frame;
  frame.text = ScreenOf(page);
  return frame;
}

}  // namespace screen_text_test
