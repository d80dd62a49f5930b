#include "platform/host/seek/seek_gate.h"

#include <stdexcept>

namespace platform::host::seek {

void SeekGate::AddSink(machine::FrameSink& sink) {
  if (sink_count_ == kMaxSinks) throw std::length_error("more sinks behind the seek gate than it holds");
  sinks_[static_cast<std::size_t>(sink_count_++)] = &sink;
}

void SeekGate::SeekTo(machine::Dots target) {
  mode_ = Mode::kToTime;
  target_ = target;
  end_at_next_frame_ = false;
}

void SeekGate::SeekNextChapter(machine::Dots longest) {
  mode_ = Mode::kToNextChapter;
  chapters_seen_ = chapters_.chapters().size();
  give_up_at_ = (shown_ ? *shown_ : 0) + longest;
  end_at_next_frame_ = false;
}

bool SeekGate::SkipsChild() {
  if (mode_ == Mode::kToTime) return true;
  mode_ = Mode::kPlaying;
  return false;
}

bool SeekGate::Arrived(const machine::Frame& frame) const {
  if (end_at_next_frame_ || frame.program_ended) return true;
  if (mode_ == Mode::kToTime) return frame.start_time >= target_;
  // The finder saw this frame first: a chapter that begins with it is the last found.
  const auto& found = chapters_.chapters();
  const bool chapter_begins = found.size() != chapters_seen_ && !found.empty() && found.back().frame == frame.number;
  return chapter_begins || frame.start_time >= give_up_at_;
}

void SeekGate::OnFrame(const machine::Frame& frame) {
  if (mode_ != Mode::kPlaying) {
    if (!Arrived(frame)) return;
    mode_ = Mode::kPlaying;
    end_at_next_frame_ = false;
  }
  shown_ = frame.start_time;
  for (int i = 0; i < sink_count_; ++i) sinks_[static_cast<std::size_t>(i)]->OnFrame(frame);
}

}  // namespace platform::host::seek
