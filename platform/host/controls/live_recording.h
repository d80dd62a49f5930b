#pragma once

// A recording of the show as it plays, started and stopped by the viewer: the recorders of
// --record (a .webp from the window, a .cast from the terminal), fed the frames that go to the
// display, from the one on the screen when it starts, with times from virtual time. It ends
// when the viewer stops it, at a seek back (the show's time goes back), after an hour, or with
// the show.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/controls/frame_keeper.h"
#include "platform/host/record/recorder.h"
#include "platform/machine/frame_sink.h"

namespace platform::host::controls {

// The longest live recording: past it the recording ends by itself.
inline constexpr machine::Dots kLongestLiveRecording = machine::Milliseconds(60 * 60 * 1000);

class LiveRecording final : public machine::FrameSink {
 public:
  explicit LiveRecording(const FrameKeeper& screen) : screen_(screen) {}

  // Main thread: starts recording into `path` (its extension names the format); false with
  // `error` set.
  bool Start(const std::string& path, std::string& error);
  // Main thread (or after the program's thread ended): completes the file. What became of
  // every recording since the last call, a line each ("wrote nocarrier-....webp").
  void Stop();
  bool recording() const;
  std::vector<std::string> TakeNotes();

  void OnFrame(const machine::Frame& frame) override;

 private:
  void FinishLocked(const char* why);  // with the lock held

  const FrameKeeper& screen_;
  mutable std::mutex mutex_;
  std::unique_ptr<record::Recorder> recorder_;
  std::string path_;
  machine::Dots origin_ = 0;
  machine::Dots last_ = 0;  // the time of the last frame added, from the origin
  std::vector<std::string> notes_;
};

}  // namespace platform::host::controls
