#include "tests/harness/frame_recorder.h"

#include "platform/machine/dac_changes.h"

namespace harness {

using platform::machine::DacChangeWalker;

DacEntry RecordedFrame::DacAt(int index, int scanline) const {
  DacEntry entry = dac[static_cast<std::size_t>(index)];
  DacChangeWalker(dac_changes).ShowUpTo(scanline, 0, [&](const DacChange& change) {
    if (change.index == index) entry = change.colour;
  });
  return entry;
}

void FrameRecorder::OnFrame(const Frame& frame) {
  if (filter_ && !filter_(frame)) return;
  RecordedFrame& recorded = frames_.emplace_back();
  static_cast<FrameState&>(recorded) = frame;
  recorded.dac_changes.assign(frame.dac_changes.begin(), frame.dac_changes.begin() + frame.dac_change_count);
}

}  // namespace harness
