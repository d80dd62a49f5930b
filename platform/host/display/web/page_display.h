#pragma once

// The browser page's view of the running machine: the published frames as RGBA pixels for the
// canvas, and the page's keys into the machine's keyboard. The page draws when the display can
// show it, not at every frame the program publishes: a frame that looks different from the one
// drawn last waits (only the newest) until the page draws it, between the program's frames.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/host/text/key_actions.h"
#include "platform/machine/frame.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/key_controller.h"

namespace platform::host::display::web {

// What the display tells the page, on the program's thread as the frame is published.
struct PageNotices {
  void (*frame_waiting)();  // a frame waits to be drawn
  void (*beep)();           // the speaker beeped
};

class PageDisplay final : public machine::FrameSink {
 public:
  PageDisplay(machine::KeyController& keys, PageNotices notices);

  void OnFrame(const machine::Frame& frame) override;

  // The waiting frame drawn into pixels(): true then, false when none waits.
  bool DrawWaiting();
  // kImageWidth x kImageHeight pixels, 4 bytes each in the order red, green, blue, alpha.
  const std::uint8_t* pixels() const { return pixels_.data(); }
  // The bands of rows the last DrawWaiting that returned true drew: the canvas needs only those.
  const picture::ImageBands& drawn_bands() const { return drawn_bands_; }
  // The virtual time (ms) at which the newest frame that looks as the canvas does began.
  std::uint64_t drawn_frame_ms() const { return drawn_frame_ms_; }

  // A key-down event; returns what it was, so that the page can toggle full screen and keep the
  // browser from acting on keys that went to the PC.
  text::KeyAction::Kind KeyDown(std::string_view key, text::KeyModifiers modifiers);
  // The page's break button.
  void PressBreak();

 private:
  machine::KeyController& keys_;
  PageNotices notices_;
  std::vector<std::uint8_t> pixels_;
  // Copies, as the machine reuses its frame: the one on the canvas and the one waiting (swapped
  // when it is drawn, so that each published frame is copied at most once).
  std::unique_ptr<machine::Frame> drawn_;
  std::unique_ptr<machine::Frame> waiting_;
  bool has_drawn_ = false;
  bool has_waiting_ = false;
  picture::ImageBands waiting_bands_;  // where the waiting frame differs from the drawn one
  picture::ImageBands drawn_bands_;
  std::uint64_t drawn_frame_ms_ = 0;
  bool has_seen_ = false;
  std::uint64_t last_number_ = 0;
  std::uint32_t beep_count_ = 0;
};

}  // namespace platform::host::display::web
