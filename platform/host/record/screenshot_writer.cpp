#include "platform/host/record/screenshot_writer.h"

#include <cstdio>

#include "platform/host/file/output_file.h"
#include "platform/machine/exit_codes.h"

namespace platform::host::record {

bool CheckScreenshotPaths(const std::vector<run::Screenshot>& screenshots, std::string& error) {
  for (const run::Screenshot& shot : screenshots) {
    file::OutputFile tried;
    std::string reason;
    if (!tried.Open(shot.path, reason)) {
      error = "--screenshot-at: " + reason;
      return false;
    }
  }
  return true;
}

ScreenshotWriter::ScreenshotWriter(machine::HaltRequest& halt, std::vector<run::Screenshot> screenshots)
    : halt_(halt), screenshots_(std::move(screenshots)) {}

void ScreenshotWriter::OnFrame(const machine::Frame& frame) {
  // The screen the program left stays on the display: later screenshots show it.
  while (next_ < screenshots_.size() &&
         (frame.program_ended || frame.start_time >= machine::Milliseconds(screenshots_[next_].at_ms))) {
    picture::RenderFrame(frame, image_);
    // WritePng says why it could not.
    if (!picture::WritePng(screenshots_[next_].path.c_str(), image_)) failed_ = true;
    ++next_;
    if (next_ == screenshots_.size())
      halt_.Request(failed_ ? machine::kOutputFailedExitCode : machine::kNormalExitCode);
  }
}

}  // namespace platform::host::record
