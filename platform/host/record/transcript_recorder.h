#pragma once

// A transcript of the show (.txt): UTF-8 text in virtual time, one entry as the screen's text
// settles, a page in full when it comes up (screen_text::Transcript). Searchable, diffable,
// and readable by a screen reader.

#include <memory>
#include <string>

#include "platform/host/file/output_file.h"
#include "platform/host/record/recorder.h"
#include "platform/host/screen_text/transcript.h"

namespace platform::host::record {

class TranscriptRecorder final : public Recorder {
 public:
  explicit TranscriptRecorder(std::unique_ptr<file::OutputFile> file);

  bool AddFrame(const machine::Frame& frame, machine::Dots time) override;
  bool Finish(machine::Dots end) override;
  std::uint64_t bytes_written() const override { return file_->size() + pending_.size(); }

 private:
  bool Flush();

  std::unique_ptr<file::OutputFile> file_;
  std::string pending_;
  screen_text::Transcript transcript_;
};

}  // namespace platform::host::record
