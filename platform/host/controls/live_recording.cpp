#include "platform/host/controls/live_recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/host/record/recording_format.h"
#include "platform/machine/video_timing.h"

namespace platform::host::controls {

bool LiveRecording::Start(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (recorder_) return true;
  auto frame = std::make_unique<machine::Frame>();
  if (!screen_.CopyNewest(*frame)) {
    error = "nothing on the screen to record yet";
    return false;
  }
  record::RecordingSettings settings;
  std::unique_ptr<record::Recorder> recorder = record::OpenRecorder(path, settings, error);
  if (!recorder) return false;
  if (!recorder->AddFrame(*frame, 0)) {
    error = recorder->error();
    return false;
  }
  recorder_ = std::move(recorder);
  path_ = path;
  origin_ = frame->start_time;
  last_ = 0;
  return true;
}

void LiveRecording::FinishLocked(const char* why) {
  if (!recorder_) return;
  if (recorder_->Finish(last_ + machine::kDotsPerFrame)) {
    notes_.push_back("recorded " + path_ + why);
  } else {
    notes_.push_back(recorder_->error());
  }
  recorder_.reset();
}

void LiveRecording::Stop() {
  std::lock_guard lock(mutex_);
  FinishLocked("");
}

bool LiveRecording::recording() const {
  std::lock_guard lock(mutex_);
  return recorder_ != nullptr;
}

std::vector<std::string> LiveRecording::TakeNotes() {
  std::lock_guard lock(mutex_);
  return std::exchange(notes_, {});
}

void LiveRecording::OnFrame(const machine::Frame& frame) {
  std::lock_guard lock(mutex_);
  if (!recorder_) return;
  if (frame.start_time < origin_ + last_) {
    FinishLocked(" (up to the seek back)");
    return;
  }
  const machine::Dots time = frame.start_time - origin_;
  if (time > kLongestLiveRecording) {
    FinishLocked(" (an hour: the longest a recording of the live show goes)");
    return;
  }
  if (!recorder_->AddFrame(frame, time)) {
    notes_.push_back(recorder_->error());
    recorder_.reset();  // removes what it wrote
    // The name was taken by an empty file of the controls' own: it goes too.
    struct stat status {};
    if (stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) unlink(path_.c_str());
    return;
  }
  last_ = time;
}

}  // namespace platform::host::controls
