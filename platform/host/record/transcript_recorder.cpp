#include "platform/host/record/transcript_recorder.h"

namespace platform::host::record {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

}  // namespace

TranscriptRecorder::TranscriptRecorder(std::unique_ptr<file::OutputFile> file)
    : file_(std::move(file)),
      transcript_([this](const screen_text::TranscriptEntry& entry) { pending_ += screen_text::FormatEntry(entry); }) {}

bool TranscriptRecorder::Flush() {
  std::string error;
  if (!file_->Write(pending_.data(), pending_.size(), error)) return Fail(error);
  pending_.clear();
  return true;
}

bool TranscriptRecorder::AddFrame(const machine::Frame& frame, machine::Dots time) {
  transcript_.Add(frame, time);
  return pending_.size() < kFlushBytes || Flush();
}

bool TranscriptRecorder::Finish(machine::Dots end) {
  transcript_.Finish(end);
  std::string error;
  if (!Flush()) return false;
  if (!file_->Commit(error)) return Fail(error);
  return true;
}

}  // namespace platform::host::record
