#include "platform/machine/pc/vga_card.h"

#include <algorithm>

#include "platform/machine/video_timing.h"

namespace platform::machine::pc {

VgaCard::VgaCard() : frames_(new Frame[2]), frame_(&frames_[0]), before_(&frames_[1]) { SetMode3(); }

void VgaCard::SetMode3() {
  for (std::size_t i = 0; i < text_memory_.size(); i += 2) {
    text_memory_[i] = 0x20;
    text_memory_[i + 1] = 0x07;
  }
  dac_.Reset();
  attribute_controller_.Reset();
  crtc_.Reset();
}

std::uint8_t VgaCard::In(std::uint16_t port) {
  switch (port) {
    case kAttributeAddressDataPort: return attribute_controller_.address();
    case kAttributeDataReadPort: return attribute_controller_.ReadData();
    case kDacPelMaskPort: return dac_.pel_mask();
    case kDacReadAddressPort: return dac_.ReadState();
    case kDacWriteAddressPort: return dac_.write_address();
    case kDacDataPort: return dac_.ReadData();
    case kCrtcAddressPort: return crtc_.address();
    case kCrtcDataPort: return crtc_.ReadData();
    default: return 0xFF;
  }
}

void VgaCard::Out(std::uint16_t port, std::uint8_t value, Dots now) {
  switch (port) {
    case kAttributeAddressDataPort: attribute_controller_.WriteAddressOrData(value); break;
    case kDacPelMaskPort: dac_.WritePelMask(value); break;
    case kDacReadAddressPort: dac_.WriteReadAddress(value); break;
    case kDacWriteAddressPort: dac_.WriteWriteAddress(value); break;
    case kDacDataPort:
      if (const std::optional<std::uint8_t> changed = dac_.WriteData(value)) RecordDacChange(*changed, now);
      break;
    case kCrtcAddressPort: crtc_.WriteAddress(value); break;
    case kCrtcDataPort: crtc_.WriteData(value); break;
    default: break;
  }
}

void VgaCard::WriteDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                            Dots blue_time) {
  dac_.WriteEntry(index, red, green, blue);
  RecordDacChange(index, blue_time);
}

void VgaCard::RecordDacChange(std::uint8_t index, Dots now) {
  // Where the beam is in the frame being drawn (a time before it wraps round to a large value).
  const Dots in_frame = now - frame_->number * kDotsPerFrame;
  if (in_frame >= kPublishOffsetInFrame) return;  // shows from the next frame
  RecordDacChangeOnScanline(index, dac_.entry(index), static_cast<int>(in_frame / kDotsPerScanline),
                            static_cast<int>(in_frame % kDotsPerScanline));
}

void VgaCard::BeginFrame(std::uint64_t number, Dots start_time) {
  std::swap(frame_, before_);
  frame_->number = number;
  frame_->start_time = start_time;
  frame_->dac = dac_.entries();
  frame_->dac_change_count = 0;
  frame_->dac_changes_overflowed = false;
}

const Frame& VgaCard::FinishFrame(std::uint32_t beep_count, bool program_ended) {
  Frame& f = *frame_;
  const std::size_t start = static_cast<std::size_t>(crtc_.start_address()) * 2;
  const std::size_t first = start % kTextMemoryBytes;
  const std::size_t until_end = std::min(f.text.size(), kTextMemoryBytes - first);
  std::copy_n(text_memory_.begin() + first, until_end, f.text.begin());
  std::copy_n(text_memory_.begin(), f.text.size() - until_end, f.text.begin() + until_end);
  f.attributes = attribute_controller_.registers();
  f.pel_mask = dac_.pel_mask();
  f.cursor_cell = static_cast<std::uint16_t>(crtc_.cursor_location() - crtc_.start_address());
  f.cursor_start = crtc_.cursor_start();
  f.cursor_end = crtc_.cursor_end();
  f.cursor_enabled = !crtc_.cursor_disabled() && f.cursor_start <= f.cursor_end;
  f.cursor_blink_on = f.number % kCursorBlinkPeriodFrames < kCursorBlinkPeriodFrames / 2;
  f.attribute_blink_on = f.number % kAttributeBlinkPeriodFrames < kAttributeBlinkPeriodFrames / 2;
  f.beep_count = beep_count;
  f.program_ended = program_ended;
  f.unchanged = finished_any_ && before_->number + 1 == f.number && LooksAsBefore(f, *before_);
  finished_any_ = true;
  return f;
}

}  // namespace platform::machine::pc
