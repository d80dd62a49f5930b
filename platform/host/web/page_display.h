#pragma once

// The browser page's view of the running machine: the newest published frame as RGBA pixels
// for the canvas, and the page's keys into the machine's keyboard. Called by the page between
// the program's frames (the program is yielding then), never while it runs.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host/key_actions.h"
#include "platform/host/pixels/vga_renderer.h"
#include "platform/machine/frame.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/latest_frame_slot.h"

namespace platform::host::web {

class PageDisplay {
 public:
  PageDisplay(machine::LatestFrameSlot& frames, machine::KeyController& keys);

  // The newest frame drawn into pixels() where it looks different from the one drawn last: true
  // then, false when the canvas already shows it.
  bool DrawNewer();
  // kImageWidth x kImageHeight pixels, 4 bytes each in the order red, green, blue, alpha.
  const std::uint8_t* pixels() const { return pixels_.data(); }
  // The rows the last DrawNewer that returned true drew: the canvas needs only those.
  pixels::ImageRows drawn_rows() const { return drawn_rows_; }
  // The virtual time (ms) at which the frame on the canvas began; the beeps up to it.
  std::uint64_t drawn_frame_ms() const { return drawn_frame_ms_; }
  std::uint32_t beep_count() const { return beep_count_; }

  // A key-down event; returns what it was, so that the page can toggle full screen and keep the
  // browser from acting on keys that went to the PC.
  KeyAction::Kind KeyDown(std::string_view key, KeyModifiers modifiers);
  // The page's break button.
  void PressBreak();

 private:
  machine::LatestFrameSlot& frames_;
  machine::KeyController& keys_;
  std::vector<std::uint8_t> pixels_;
  std::unique_ptr<machine::Frame> drawn_;  // a copy: the slot reuses its buffers
  bool has_drawn_ = false;
  pixels::ImageRows drawn_rows_;
  std::uint64_t drawn_frame_ms_ = 0;
  std::uint32_t beep_count_ = 0;
};

// Calls `notify` for each published frame that the page has to draw: one that looks different
// from the last one notified, or that beeps. Frames that change nothing cost the page nothing.
class ChangeNotice final : public machine::FrameSink {
 public:
  explicit ChangeNotice(void (*notify)());
  void OnFrame(const machine::Frame& frame) override;

 private:
  void (*notify_)();
  std::unique_ptr<machine::Frame> last_;
  bool has_last_ = false;
};

}  // namespace platform::host::web
