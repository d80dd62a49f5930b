#pragma once

// Screens of the program's own pages, for the tests of the host's readings of them.

#include <cstring>

#include "pages/page_store.h"
#include "platform/host/known_pages/page_recognition.h"
#include "platform/machine/frame.h"

namespace harness {

inline platform::host::known_pages::ScreenBytes ScreenOf(pages::PageId page) {
  platform::host::known_pages::ScreenBytes screen;
  std::memcpy(screen.data(), pages::PageStore[page].data(), screen.size());
  return screen;
}

inline platform::machine::FrameState FrameOf(pages::PageId page) {
  platform::machine::FrameState frame;
  frame.text = ScreenOf(page);
  return frame;
}

}  // namespace harness
