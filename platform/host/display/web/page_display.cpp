#include "platform/host/display/web/page_display.h"

#include <utility>

#include "platform/host/display/web/page_keys.h"
#include "platform/host/picture/vga_renderer.h"

namespace platform::host::display::web {

PageDisplay::PageDisplay(machine::KeyController& keys, PageNotices notices)
    : keys_(keys),
      notices_(notices),
      pixels_(static_cast<std::size_t>(picture::kImageWidth) * picture::kImageHeight * 4),
      drawn_(std::make_unique<machine::Frame>()),
      waiting_(std::make_unique<machine::Frame>()) {}

void PageDisplay::OnFrame(const machine::Frame& frame) {
  // Only the beeps of a frame that follows the last one given: those of frames the display was
  // never given (the machine ran free to a moment sought) are not sounded.
  if (has_seen_ && frame.number == last_number_ + 1 && frame.beep_count > beep_count_) notices_.beep();
  beep_count_ = frame.beep_count;
  last_number_ = frame.number;
  has_seen_ = true;
  const picture::ImageBands bands =
      has_drawn_ ? picture::ChangedImageBands(frame, *drawn_) : picture::ImageBands::Whole();
  if (bands.empty()) {
    // Looks as the canvas does (again): nothing waits.
    has_waiting_ = false;
    drawn_frame_ms_ = machine::ToMilliseconds(frame.start_time);
    return;
  }
  machine::CopyFrame(frame, *waiting_);
  waiting_bands_ = bands;
  has_waiting_ = true;
  notices_.frame_waiting();
}

bool PageDisplay::DrawWaiting() {
  if (!has_waiting_) return false;
  for (int i = 0; i < waiting_bands_.count; ++i) {
    picture::RenderFrameRgba8888(*waiting_, pixels_.data(), waiting_bands_.bands[static_cast<std::size_t>(i)]);
  }
  drawn_bands_ = waiting_bands_;
  drawn_frame_ms_ = machine::ToMilliseconds(waiting_->start_time);
  std::swap(drawn_, waiting_);
  has_drawn_ = true;
  has_waiting_ = false;
  return true;
}

text::KeyAction::Kind PageDisplay::KeyDown(std::string_view key, text::KeyModifiers modifiers) {
  const PageKey page_key = PageKeyDown(key, modifiers);
  for (int i = 0; i < page_key.text.count; ++i) keys_.Press(page_key.text.keystrokes[static_cast<std::size_t>(i)]);
  if (page_key.text.count > 0) return text::KeyAction::Kind::kKeystroke;
  switch (page_key.action.kind) {
    case text::KeyAction::Kind::kKeystroke: keys_.Press(page_key.action.keystroke); break;
    case text::KeyAction::Kind::kBreak: keys_.PressBreak(); break;
    case text::KeyAction::Kind::kPause: keys_.PressPause(); break;
    case text::KeyAction::Kind::kToggleFullScreen:
    case text::KeyAction::Kind::kHostControl:
    case text::KeyAction::Kind::kNone: break;
  }
  return page_key.action.kind;
}

void PageDisplay::PressBreak() { keys_.PressBreak(); }

}  // namespace platform::host::display::web
