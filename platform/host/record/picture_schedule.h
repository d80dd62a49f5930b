#pragma once

// When each picture of an animated image starts, on the format's own clock (milliseconds for
// WebP, hundredths of a second for GIF) with a shortest duration a player honours. Frames that
// look like the one before are left out; a picture starts at its frame's rounded time, or when
// the picture before it has lasted the shortest duration, whichever is later, and a frame that
// a later one replaces before it could start is dropped. So every picture shows the newest
// frame whose rounded time is not after the picture's start, and the rounding error is carried
// forward, never added up.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/machine/clock.h"
#include "platform/machine/frame.h"

namespace platform::host::record {

class PictureSchedule {
 public:
  // Receives each picture once its duration is known: the frame, its start and duration in
  // ticks. False stops the recording (a write failed).
  using Emit = std::function<bool(const machine::Frame& frame, std::uint64_t start, std::uint64_t duration)>;

  PictureSchedule(std::uint64_t ticks_per_second, std::uint64_t shortest_ticks, Emit emit);

  bool Add(const machine::Frame& frame, machine::Dots time);
  // Emits what is left; the last picture lasts until `end`.
  bool Finish(machine::Dots end);

 private:
  // Emits the current picture, which ends at `end` ticks.
  bool EmitCurrent(std::uint64_t end);

  std::uint64_t ticks_per_second_;
  std::uint64_t shortest_;
  Emit emit_;
  std::unique_ptr<machine::Frame> current_ = std::make_unique<machine::Frame>();  // started, not emitted
  std::unique_ptr<machine::Frame> waiting_ = std::make_unique<machine::Frame>();  // starts when current_ may end
  bool has_current_ = false;
  bool has_waiting_ = false;
  std::uint64_t current_start_ = 0;
};

}  // namespace platform::host::record
