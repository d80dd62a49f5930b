#include "platform/host/web/page_display.h"

#include "platform/host/pixels/frame_appearance.h"
#include "platform/host/pixels/vga_renderer.h"
#include "platform/host/web/page_keys.h"

namespace platform::host::web {

PageDisplay::PageDisplay(machine::LatestFrameSlot& frames, machine::KeyController& keys)
    : frames_(frames),
      keys_(keys),
      pixels_(static_cast<std::size_t>(pixels::kImageWidth) * pixels::kImageHeight * 4),
      drawn_(std::make_unique<machine::Frame>()) {}

bool PageDisplay::DrawNewer() {
  const machine::Frame* frame = frames_.TakeNewer();
  if (frame == nullptr) return false;
  drawn_frame_ms_ = machine::ToMilliseconds(frame->start_time);
  beep_count_ = frame->beep_count;
  const pixels::ImageRows rows = has_drawn_ ? pixels::ChangedImageRows(*frame, *drawn_) : pixels::ImageRows{};
  if (rows.empty()) return false;
  pixels::RenderFrameRgba8888(*frame, pixels_.data(), rows);
  drawn_rows_ = rows;
  machine::CopyFrame(*frame, *drawn_);
  has_drawn_ = true;
  return true;
}

KeyAction::Kind PageDisplay::KeyDown(std::string_view key, KeyModifiers modifiers) {
  const PageKey page_key = PageKeyDown(key, modifiers);
  for (int i = 0; i < page_key.text.count; ++i) keys_.Press(page_key.text.keystrokes[static_cast<std::size_t>(i)]);
  if (page_key.text.count > 0) return KeyAction::Kind::kKeystroke;
  switch (page_key.action.kind) {
    case KeyAction::Kind::kKeystroke: keys_.Press(page_key.action.keystroke); break;
    case KeyAction::Kind::kBreak: keys_.PressBreak(); break;
    case KeyAction::Kind::kToggleFullScreen:
    case KeyAction::Kind::kNone: break;
  }
  return page_key.action.kind;
}

void PageDisplay::PressBreak() { keys_.PressBreak(); }

ChangeNotice::ChangeNotice(void (*notify)()) : notify_(notify), last_(std::make_unique<machine::Frame>()) {}

void ChangeNotice::OnFrame(const machine::Frame& frame) {
  if (has_last_ && frame.beep_count == last_->beep_count && pixels::ChangedImageRows(frame, *last_).empty()) return;
  machine::CopyFrame(frame, *last_);
  has_last_ = true;
  notify_();
}

}  // namespace platform::host::web
