#include "platform/host/controls/viewer_controls.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/host/controls/capture_file.h"
#include "platform/host/picture/png_writer.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"

namespace platform::host::controls {

void ViewerControls::Act(text::HostControl control) {
  switch (control) {
    case text::HostControl::kHoldClock: pacer_.ToggleHold(); break;
    case text::HostControl::kSlower: pacer_.SetSpeed(HalvedSpeed(pacer_.speed())); break;
    case text::HostControl::kFaster: pacer_.SetSpeed(DoubledSpeed(pacer_.speed())); break;
    case text::HostControl::kPreviousChapter:
      seek_.Request(seek::SeekRequest::kPreviousChapter);
      pacer_.Wake();
      break;
    case text::HostControl::kNextChapter:
      seek_.Request(seek::SeekRequest::kNextChapter);
      pacer_.Wake();
      break;
    case text::HostControl::kScreenshot:
      if (captures_ != nullptr) Screenshot();
      break;
    case text::HostControl::kRecording:
      if (captures_ != nullptr) StartOrStopRecording();
      break;
    case text::HostControl::kNone: break;
  }
}

void ViewerControls::Note(std::string note) {
  std::lock_guard lock(mutex_);
  notes_.push_back(std::move(note));
}

std::vector<std::string> ViewerControls::TakeNotes() {
  std::vector<std::string> notes;
  {
    std::lock_guard lock(mutex_);
    notes = std::exchange(notes_, {});
  }
  if (captures_ != nullptr) {
    for (std::string& note : captures_->recording.TakeNotes()) notes.push_back(std::move(note));
  }
  return notes;
}

void ViewerControls::Screenshot() {
  auto frame = std::make_unique<machine::Frame>();
  if (!captures_->screen.CopyNewest(*frame)) return;  // nothing shown yet
  picture::Image image;
  try {
    picture::RenderFrame(*frame, image);
  } catch (const picture::FontUnavailable& missing) {
    Note(std::string("no screenshot: it needs the VGA font: ") + missing.what());
    return;
  }
  std::string error;
  const std::optional<std::string> path = ReserveCaptureFile(CaptureFolder(), std::time(nullptr), ".png", error);
  if (!path) {
    Note(error);
    return;
  }
  // The frame's virtual time goes with the picture, for whoever wants the same frame again
  // (--screenshot-at).
  char comment[96];
  std::snprintf(comment, sizeof comment, "nocarrier frame %llu, virtual time %llu ms",
                static_cast<unsigned long long>(frame->number),
                static_cast<unsigned long long>(machine::ToMilliseconds(frame->start_time)));
  if (picture::WritePng(path->c_str(), image, comment, error)) {
    Note("wrote " + *path);
  } else {
    unlink(path->c_str());
    Note(error);
  }
}

void ViewerControls::StartOrStopRecording() {
  LiveRecording& recording = captures_->recording;
  if (recording.recording()) {
    recording.Stop();
    return;
  }
  std::string error;
  const std::optional<std::string> path =
      ReserveCaptureFile(CaptureFolder(), std::time(nullptr), captures_->recording_extension, error);
  if (path && recording.Start(*path, error)) return;
  if (path) unlink(path->c_str());
  Note(error);
}

std::string ViewerControls::Status() const {
  std::string status;
  const auto add = [&](const std::string& part) { status += (status.empty() ? "" : ", ") + part; };
  if (pacer_.held()) add("clock held (Alt+Pause)");
  if (const double speed = pacer_.speed(); speed != launch_speed_) {
    char text[32];
    std::snprintf(text, sizeof text, "speed %gx", speed);
    add(text);
  }
  if (captures_ != nullptr && captures_->recording.recording()) add("recording (Ctrl+Alt+F5 stops)");
  return status;
}

}  // namespace platform::host::controls
