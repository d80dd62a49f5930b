#include "platform/host/seek/seek_pacer.h"

namespace platform::host::seek {

std::optional<machine::Dots> PreviousChapterStart(const std::vector<chapters::Chapter>& chapters, machine::Dots now) {
  std::size_t current = chapters.size();
  while (current > 0 && chapters[current - 1].start > now) --current;
  if (current == 0) return std::nullopt;
  const chapters::Chapter& under_way = chapters[current - 1];
  if (now - under_way.start >= kPreviousChapterWindow || current == 1) return under_way.start;
  return chapters[current - 2].start;
}

std::optional<machine::Dots> SeekPacer::TakeRestartTarget() {
  std::optional<machine::Dots> target = restart_target_;
  restart_target_.reset();
  return target;
}

void SeekPacer::TakeRequest() {
  const SeekRequest request = request_.exchange(SeekRequest::kNone);
  if (request == SeekRequest::kNextChapter) {
    gate_.SeekNextChapter(kLongestSeekOn);
    return;
  }
  if (restart_target_) return;
  std::optional<machine::Dots> target;
  if (request == SeekRequest::kPreviousChapter) {
    target = PreviousChapterStart(chapters_.chapters(), gate_.shown().value_or(0));
  } else if (request == SeekRequest::kBackToTime) {
    target = back_to_.load();
  }
  // A halt asked for already (a break, a closed window) goes first.
  if (target && halt_->RequestUnlessPending(kSeekBackHalt)) restart_target_ = target;
}

void SeekPacer::BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) {
  if (request_.load(std::memory_order_relaxed) != SeekRequest::kNone) TakeRequest();
  // The run ends at the next access, for the seek back.
  if (restart_target_) return;
  if (gate_.seeking()) {
    was_seeking_ = true;
    // A seek on stops where the program waits for a key and none is to come.
    if (outlook.ends_at_key && keys_->EarliestDue() == ~machine::Dots{0}) gate_.EndAtNextFrame();
    return;
  }
  if (was_seeking_) {
    // Landed: real time goes on from here, as after a child program.
    was_seeking_ = false;
    real_time_.Reanchor(time);
  }
  real_time_.BeforePublish(time, outlook);
}

void SeekPacer::Reanchor(machine::Dots time) {
  if (!gate_.seeking()) real_time_.Reanchor(time);
}

}  // namespace platform::host::seek
