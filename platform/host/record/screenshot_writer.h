#pragma once

// Writes chosen frames of a run as PNG files: the first frame that begins at or after each
// screenshot's time, or the screen the program left when it ends first. After the last one it
// ends the run, which has what it was started for.

#include <string>
#include <vector>

#include "platform/host/picture/vga_renderer.h"
#include "platform/host/run/launcher_options.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/halt_request.h"

namespace platform::host::record {

// Whether every screenshot file can be written, found before the run rather than at the
// screenshot's time: false with `error` naming the first that cannot (a folder that cannot be
// written, a name that is not a regular file). The name itself is not opened: a temporary file
// is made beside it and removed again.
[[nodiscard]] bool CheckScreenshotPaths(const std::vector<run::Screenshot>& screenshots, std::string& error);

class ScreenshotWriter final : public machine::FrameSink {
 public:
  ScreenshotWriter(machine::HaltRequest& halt, std::vector<run::Screenshot> screenshots);
  void OnFrame(const machine::Frame& frame) override;

 private:
  machine::HaltRequest& halt_;
  std::vector<run::Screenshot> screenshots_;
  std::size_t next_ = 0;
  picture::Image image_;
  bool failed_ = false;
};

}  // namespace platform::host::record
