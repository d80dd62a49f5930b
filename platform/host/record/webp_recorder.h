#pragma once

// A lossless animated WebP of the picture the window shows (the renderer's 736x416 pixels, the
// border included), through libwebp's animation encoder: frame times in whole milliseconds
// from virtual time, each picture exactly the frame's pixels. Loops forever.

#include <memory>

#include "platform/host/file/output_file.h"
#include "platform/host/record/picture_schedule.h"
#include "platform/host/record/recorder.h"

struct WebPAnimEncoder;
struct WebPPicture;

namespace platform::host::record {

class WebpRecorder final : public Recorder {
 public:
  explicit WebpRecorder(std::unique_ptr<file::OutputFile> file);
  ~WebpRecorder() override;

  bool AddFrame(const machine::Frame& frame, machine::Dots time) override;
  bool Finish(machine::Dots end) override;
  // libwebp assembles the file at the end; until then nothing is written.
  std::uint64_t bytes_written() const override { return file_->size(); }

 private:
  bool Encode(const machine::Frame& frame, std::uint64_t start_ms);

  std::unique_ptr<file::OutputFile> file_;
  WebPAnimEncoder* encoder_ = nullptr;
  std::unique_ptr<WebPPicture> picture_;
  PictureSchedule schedule_;
  std::uint64_t last_start_ms_ = 0;
};

}  // namespace platform::host::record
