#pragma once

// The host controls of the native displays (the terminal and the window): each key of theirs
// acts on the viewer's pacer, asks the seek for a chapter, or writes the screen or a recording
// of it into the capture folder (capture_file.h). Main thread, as the displays call. What the
// screenshots and recordings came to is told after the show (Notes), not over it.

#include <mutex>
#include <string>
#include <vector>

#include "platform/host/controls/frame_keeper.h"
#include "platform/host/controls/live_recording.h"
#include "platform/host/controls/viewer_pacer.h"
#include "platform/host/display/host_controls.h"
#include "platform/host/seek/seek_pacer.h"

namespace platform::host::controls {

struct Captures {
  const FrameKeeper& screen;
  LiveRecording& recording;
  const char* recording_extension;  // ".webp" from the window, ".cast" from the terminal
};

class ViewerControls final : public display::HostControls {
 public:
  // `captures` null: no key writes a file (a kiosk's).
  ViewerControls(ViewerPacer& pacer, seek::SeekPacer& seek, const Captures* captures)
      : pacer_(pacer), seek_(seek), captures_(captures), launch_speed_(pacer.speed()) {}

  void Act(text::HostControl control) override;
  std::string Status() const override;
  // After the show: a line for each screenshot and recording written, or why not.
  std::vector<std::string> TakeNotes();

 private:
  void Screenshot();
  void StartOrStopRecording();
  void Note(std::string note);

  ViewerPacer& pacer_;
  seek::SeekPacer& seek_;
  const Captures* captures_;
  const double launch_speed_;  // --speed: the title names a speed only once the keys changed it
  std::mutex mutex_;
  std::vector<std::string> notes_;
};

}  // namespace platform::host::controls
