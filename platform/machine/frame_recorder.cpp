#include "platform/machine/frame_recorder.h"

namespace platform::machine {

DacEntry RecordedFrame::DacAt(int index, int scanline) const {
  DacEntry entry = dac[static_cast<std::size_t>(index)];
  for (const DacChange& change : dac_changes) {
    if (change.scanline > scanline || (change.scanline == scanline && change.x > 0)) break;
    if (change.index == index) entry = change.colour;
  }
  return entry;
}

void FrameRecorder::OnFrame(const Frame& frame) {
  if (filter_ && !filter_(frame)) return;
  RecordedFrame& recorded = frames_.emplace_back();
  static_cast<FrameState&>(recorded) = frame;
  recorded.dac_changes.assign(frame.dac_changes.begin(), frame.dac_changes.begin() + frame.dac_change_count);
}

}  // namespace platform::machine
