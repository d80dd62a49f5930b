#include "platform/host/screenshot_writer.h"

#include <cstdio>

namespace platform::host {

ScreenshotWriter::ScreenshotWriter(machine::HaltRequest& halt, std::vector<Screenshot> screenshots)
    : halt_(halt), screenshots_(std::move(screenshots)) {}

void ScreenshotWriter::OnFrame(const machine::Frame& frame) {
  // The screen the program left stays on the display: later screenshots show it.
  while (next_ < screenshots_.size() &&
         (frame.program_ended || frame.start_time >= machine::Milliseconds(screenshots_[next_].at_ms))) {
    pixels::RenderFrame(frame, image_);
    if (!pixels::WritePng(screenshots_[next_].path.c_str(), image_)) {
      std::fprintf(stderr, "nocarrier: cannot write %s\n", screenshots_[next_].path.c_str());
      failed_ = true;
    }
    ++next_;
    if (next_ == screenshots_.size()) halt_.Request(failed_ ? 1 : 0);
  }
}

}  // namespace platform::host
