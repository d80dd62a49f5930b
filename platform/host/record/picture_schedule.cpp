#include "platform/host/record/picture_schedule.h"

#include <utility>

#include "platform/host/picture/frame_appearance.h"
#include "platform/host/record/recorder.h"

namespace platform::host::record {

PictureSchedule::PictureSchedule(std::uint64_t ticks_per_second, std::uint64_t shortest_ticks, Emit emit)
    : ticks_per_second_(ticks_per_second), shortest_(shortest_ticks), emit_(std::move(emit)) {}

bool PictureSchedule::EmitCurrent(std::uint64_t end) { return emit_(*current_, current_start_, end - current_start_); }

bool PictureSchedule::Add(const machine::Frame& frame, machine::Dots time) {
  const std::uint64_t tick = TicksAt(time, ticks_per_second_);
  if (!has_current_) {
    machine::CopyFrame(frame, *current_);
    current_start_ = tick;
    has_current_ = true;
    return true;
  }
  const machine::Frame& newest = has_waiting_ ? *waiting_ : *current_;
  if (picture::LooksTheSame(frame, newest)) return true;

  const std::uint64_t earliest = current_start_ + shortest_;
  if (tick < earliest) {
    machine::CopyFrame(frame, *waiting_);  // a frame waiting before it replaces it unseen
    has_waiting_ = true;
    return true;
  }
  if (has_waiting_) {
    has_waiting_ = false;
    if (earliest < tick) {
      if (!EmitCurrent(earliest)) return false;
      std::swap(current_, waiting_);
      current_start_ = earliest;
      if (tick < current_start_ + shortest_) {
        machine::CopyFrame(frame, *waiting_);
        has_waiting_ = true;
        return true;
      }
    }
  }
  if (!EmitCurrent(tick)) return false;
  machine::CopyFrame(frame, *current_);
  current_start_ = tick;
  return true;
}

bool PictureSchedule::Finish(machine::Dots end) {
  if (!has_current_) return true;
  std::uint64_t end_tick = TicksAt(end, ticks_per_second_);
  if (end_tick < current_start_) end_tick = current_start_;
  if (has_waiting_ && current_start_ + shortest_ < end_tick) {
    if (!EmitCurrent(current_start_ + shortest_)) return false;
    std::swap(current_, waiting_);
    current_start_ += shortest_;
  }
  has_waiting_ = false;
  has_current_ = false;
  return EmitCurrent(end_tick);
}

}  // namespace platform::host::record
