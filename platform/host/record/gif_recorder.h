#pragma once

// An animated GIF of the picture the window shows (the renderer's 736x416 pixels), through
// giflib. A frame of the show holds far fewer than 256 colours, so every picture is exact.
// GIF delays are hundredths of a second and players stretch very short ones, so frames are
// merged to at most 50 pictures a second, each starting on the hundredth nearest its frame's
// time (the error carried forward). Each picture stores only the rectangle that changed, with
// the unchanged pixels in it transparent. Loops forever.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/file/output_file.h"
#include "platform/host/record/picture_schedule.h"
#include "platform/host/record/recorder.h"

struct GifFileType;

namespace platform::host::record {

// Pictures last at least 2/100 s: 50 a second.
inline constexpr std::uint64_t kGifTicksPerSecond = 100;
inline constexpr std::uint64_t kGifShortestDelay = 2;

class GifRecorder final : public Recorder {
 public:
  explicit GifRecorder(std::unique_ptr<file::OutputFile> file);
  ~GifRecorder() override;

  bool AddFrame(const machine::Frame& frame, machine::Dots time) override;
  bool Finish(machine::Dots end) override;
  std::uint64_t bytes_written() const override { return file_->size() + pending_.size(); }

 private:
  struct Rectangle {
    int left, top, width, height;
  };
  static int Output(GifFileType* gif, const std::uint8_t* bytes, int count);

  bool Start();
  bool Put(const machine::Frame& frame, std::uint64_t delay);
  // The rectangle where `picture_` differs from `canvas_` (a single pixel when nowhere).
  Rectangle Changed() const;
  bool PutImage(const Rectangle& area, std::uint64_t delay, bool transparent_unchanged);
  // A transparent pixel that only extends the time the picture before it is shown.
  bool PutDelay(std::uint64_t delay);
  bool PutControl(std::uint64_t delay, int transparent_index);
  bool GifFailed(int error);
  bool Flush();

  std::unique_ptr<file::OutputFile> file_;
  GifFileType* gif_ = nullptr;
  PictureSchedule schedule_;
  bool started_ = false;
  bool has_canvas_ = false;
  std::vector<std::uint32_t> canvas_;   // what the GIF shows after the pictures so far
  std::vector<std::uint32_t> picture_;  // the next picture
  std::vector<std::uint8_t> indices_;   // one row of colour indices
  std::string pending_;                 // giflib's output not yet written
  std::string write_error_;
};

}  // namespace platform::host::record
