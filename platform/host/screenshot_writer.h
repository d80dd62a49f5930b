#pragma once

// Writes chosen frames of a run as PNG files: the first frame that begins at or after each
// screenshot's time, or the screen the program left when it ends first. After the last one it
// ends the run, which has what it was started for.

#include <vector>

#include "platform/host/launcher_options.h"
#include "platform/host/pixels/vga_renderer.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/halt_request.h"

namespace platform::host {

class ScreenshotWriter final : public machine::FrameSink {
 public:
  ScreenshotWriter(machine::HaltRequest& halt, std::vector<Screenshot> screenshots);
  void OnFrame(const machine::Frame& frame) override;

 private:
  machine::HaltRequest& halt_;
  std::vector<Screenshot> screenshots_;
  std::size_t next_ = 0;
  pixels::Image image_;
  bool failed_ = false;
};

}  // namespace platform::host
