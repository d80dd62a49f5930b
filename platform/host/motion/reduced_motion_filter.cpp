#include "platform/host/motion/reduced_motion_filter.h"

#include <algorithm>
#include <utility>

namespace platform::host::motion {

ReducedMotionFilter::ReducedMotionFilter() = default;

void ReducedMotionFilter::Pass(const machine::Frame& frame) {
  for (machine::FrameSink* sink : sinks_) sink->OnFrame(frame);
}

void ReducedMotionFilter::OnFrame(const machine::Frame& frame) {
  // The colours move when a frame changes one while it is displayed (the raster bar) or starts
  // in other colours than the frame before it (a fade step). The first frame has nothing to
  // have moved from.
  const bool moved = seen_any_ && (frame.dac_change_count > 0 || frame.dac != last_dac_ ||
                                   frame.attributes != last_attributes_ || frame.pel_mask != last_pel_mask_);
  still_frames_ = !seen_any_ ? kStillFramesToSettle : moved ? 0 : std::min(still_frames_ + 1, kStillFramesToSettle);
  seen_any_ = true;
  last_dac_ = frame.dac;
  last_attributes_ = frame.attributes;
  last_pel_mask_ = frame.pel_mask;
  // The program's last screen stays as it is: its colours hold still from now on.
  const bool settled = still_frames_ >= kStillFramesToSettle || (frame.program_ended && frame.dac_change_count == 0);

  if (settled) {
    machine::CopyFrame(frame, *next_);
    next_->attribute_blink_on = true;
    next_->cursor_blink_on = true;
    // The frame's own word compares it with the frame before it, which may not be what was
    // passed on.
    next_->unchanged = shown_passed_ && shown_->number + 1 == next_->number && machine::LooksAsBefore(*next_, *shown_);
    std::swap(next_, shown_);
  } else {
    const bool follows = shown_passed_ && shown_->number + 1 == frame.number;
    shown_->unchanged =
        follows && shown_->beep_count == frame.beep_count && shown_->program_ended == frame.program_ended;
    shown_->number = frame.number;
    shown_->start_time = frame.start_time;
    shown_->beep_count = frame.beep_count;
    shown_->program_ended = frame.program_ended;
  }
  shown_passed_ = enabled_;
  if (enabled_) {
    Pass(*shown_);
  } else if (frame.unchanged && !raw_passed_) {
    // The first frame passed as it is after held ones: it looks as the one before it, not as
    // what was shown.
    machine::CopyFrame(frame, *next_);
    next_->unchanged = false;
    Pass(*next_);
  } else {
    Pass(frame);
  }
  raw_passed_ = !enabled_;
}

}  // namespace platform::host::motion
