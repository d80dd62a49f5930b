#include "platform/host/record/recording_session.h"

#include <algorithm>

#include "platform/machine/exit_codes.h"
#include "platform/machine/video_timing.h"

namespace platform::host::record {

RecordingSession::RecordingSession(std::unique_ptr<Recorder> recorder, const std::string& name,
                                   machine::HaltRequest& halt, RecordingPlan plan, std::FILE* progress)
    : recorder_(std::move(recorder)),
      halt_(halt),
      plan_(plan),
      progress_(progress, name, [&]() -> std::optional<machine::Dots> {
        if (plan.to) return *plan.to - plan.from;
        if (plan.program_end) return *plan.program_end + kEndHold - plan.from;
        return std::nullopt;
      }()) {}

void RecordingSession::Failed() {
  failed_ = true;
  stopped_ = true;
  halt_.Request(machine::kOutputFailedExitCode);
}

bool RecordingSession::Broken() const { return halt_.code() == machine::kBreakExitCode; }

bool RecordingSession::Add(const machine::Frame& frame, machine::Dots time) {
  if (!recorder_->AddFrame(frame, time)) {
    // A recorder given up on a break (a video whose ffmpeg did not read): the run ends with the
    // break, and the recording with it.
    if (Broken()) {
      stopped_ = true;
    } else {
      Failed();
    }
    return false;
  }
  ++frames_;
  recorded_ = time;
  return true;
}

void RecordingSession::OnChapter(const chapters::Chapter& chapter) {
  if (stopped_) return;
  pending_chapter_ = chapter;
  // A document's chapter begins at a frame already recorded.
  if (started_ && chapter.start <= plan_.from + recorded_) AddPendingMarker(chapter.start);
}

void RecordingSession::AddPendingMarker(machine::Dots before) {
  if (!pending_chapter_ || pending_chapter_->start > before) return;
  const machine::Dots start = pending_chapter_->start;
  recorder_->AddMarker(start > plan_.from ? start - plan_.from : 0, pending_chapter_->name);
  pending_chapter_.reset();
}

void RecordingSession::OnFrame(const machine::Frame& frame) {
  if (stopped_) return;
  if (plan_.to && frame.start_time >= *plan_.to) {
    stopped_ = true;
    end_ = *plan_.to - plan_.from;
    halt_.Request(machine::kNormalExitCode);
    return;
  }
  // A program that ends before --from leaves its last screen as all there is to record.
  if (frame.start_time < plan_.from && !frame.program_ended) {
    machine::CopyFrame(frame, *before_from_);
    has_before_from_ = true;
    return;
  }
  if (!started_) {
    started_ = true;
    // The chapter under way at --from, if it began before.
    AddPendingMarker(plan_.from);
    if (has_before_from_ && frame.start_time > plan_.from && !Add(*before_from_, 0)) return;
  }
  AddPendingMarker(frame.start_time);
  const machine::Dots time = frame.start_time > plan_.from ? frame.start_time - plan_.from : 0;
  if (!Add(frame, time)) return;
  if (frame.program_ended) {
    stopped_ = true;
    end_ = time + kEndHold;
    if (plan_.to) end_ = std::min(end_, std::max(*plan_.to - plan_.from, time + 1));
  }
  progress_.Update(recorded_, frames_, recorder_->bytes_written());
}

bool RecordingSession::Finish(bool complete) {
  if (failed_ || !complete) {
    progress_.End(false, recorded_, frames_, recorder_->bytes_written());
    if (failed_) std::fprintf(stderr, "nocarrier: %s\n", recorder_->error().c_str());
    recorder_.reset();
    return !failed_;
  }
  // A run halted otherwise (--stop-at, the last screenshot) ends where it stopped.
  if (!stopped_) end_ = recorded_ + machine::kDotsPerFrame;
  if (!recorder_->Finish(end_)) {
    progress_.End(false, recorded_, frames_, recorder_->bytes_written());
    const bool broken = Broken();
    if (!broken) std::fprintf(stderr, "nocarrier: %s\n", recorder_->error().c_str());
    recorder_.reset();
    return broken;
  }
  recorded_ = end_;
  progress_.End(true, end_, frames_, recorder_->bytes_written());
  return true;
}

}  // namespace platform::host::record
