#include "platform/machine/frame_recorder.h"

#include <algorithm>

namespace platform::machine {

DacEntry RecordedFrame::DacAt(int index, int scanline) const {
  DacEntry entry = dac[static_cast<std::size_t>(index)];
  for (const DacChange& change : dac_changes) {
    if (change.scanline > scanline || (change.scanline == scanline && change.x > 0)) break;
    if (change.index == index) entry = change.colour;
  }
  return entry;
}

void RecordedFrame::ExpandInto(Frame& frame) const {
  frame.number = number;
  frame.start_time = start_time;
  frame.text = text;
  frame.attributes = attributes;
  frame.pel_mask = pel_mask;
  frame.dac = dac;
  frame.dac_change_count = static_cast<int>(dac_changes.size());
  frame.dac_changes_overflowed = dac_changes_overflowed;
  std::copy(dac_changes.begin(), dac_changes.end(), frame.dac_changes.begin());
  frame.cursor_cell = cursor_cell;
  frame.cursor_start = cursor_start;
  frame.cursor_end = cursor_end;
  frame.cursor_enabled = cursor_enabled;
  frame.cursor_blink_on = cursor_blink_on;
  frame.attribute_blink_on = attribute_blink_on;
  frame.beep_count = beep_count;
  frame.program_ended = program_ended;
}

void FrameRecorder::OnFrame(const Frame& frame) {
  ++frames_seen_;
  if (filter_ && !filter_(frame)) return;
  RecordedFrame& r = frames_.emplace_back();
  r.number = frame.number;
  r.start_time = frame.start_time;
  r.text = frame.text;
  r.attributes = frame.attributes;
  r.pel_mask = frame.pel_mask;
  r.dac = frame.dac;
  r.dac_changes.assign(frame.dac_changes.begin(), frame.dac_changes.begin() + frame.dac_change_count);
  r.dac_changes_overflowed = frame.dac_changes_overflowed;
  r.cursor_cell = frame.cursor_cell;
  r.cursor_start = frame.cursor_start;
  r.cursor_end = frame.cursor_end;
  r.cursor_enabled = frame.cursor_enabled;
  r.cursor_blink_on = frame.cursor_blink_on;
  r.attribute_blink_on = frame.attribute_blink_on;
  r.beep_count = frame.beep_count;
  r.program_ended = frame.program_ended;
}

}  // namespace platform::machine
