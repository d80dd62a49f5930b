#pragma once

// A video (MP4 or WebM) made by the ffmpeg program, run as a child process without a shell:
// the renderer's pictures go to it raw through a pipe, at the show's own 70.087 frames a second
// or a chosen rate (each video frame shows the frame on screen at its time). The picture is
// doubled with nearest-neighbour scaling, so that the colour subsampling of ordinary players'
// formats keeps the text sharp. When the show beeped, a second ffmpeg run adds a sound track
// with each beep as a short tone: ffmpeg reads its inputs one after the other while it starts,
// so pictures and sound through two pipes at once would wait for each other for ever.
//
// ffmpeg may stop reading or never end (hung, or not ffmpeg at all): the recorder waits for it
// only until a break is requested, then ends ffmpeg's process group and gives the video up.

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/file/output_file.h"
#include "platform/host/picture/image.h"
#include "platform/host/record/recorder.h"
#include "platform/machine/halt_request.h"

namespace platform::host::record {

enum class VideoFormat { kMp4, kWebm };

// Frames per second as a fraction.
struct FrameRate {
  std::uint64_t numerator;
  std::uint64_t denominator;
};
// The card's own rate, 28,322,000 / 404,100 = 70.087 frames a second.
inline constexpr FrameRate kNativeFrameRate{283'220, 4'041};

// The ffmpeg program on PATH, if there is one.
std::optional<std::string> FindFfmpeg();

class VideoRecorder final : public Recorder {
 public:
  // `file` receives the video with sound, `silent_file` the video without (the same name asked
  // for: the one that is complete is renamed to it). A break requested on `halt` (null: none)
  // ends any wait for ffmpeg.
  VideoRecorder(std::unique_ptr<file::OutputFile> file, std::unique_ptr<file::OutputFile> silent_file,
                VideoFormat format, FrameRate rate, std::string ffmpeg, const machine::HaltRequest* halt = nullptr);
  ~VideoRecorder() override;

  // Starts ffmpeg. False, with error() set, when it cannot.
  bool Start();

  bool AddFrame(const machine::Frame& frame, machine::Dots time) override;
  bool Finish(machine::Dots end) override;
  std::uint64_t bytes_written() const override { return silent_file_->size() + file_->size(); }

 private:
  // Runs ffmpeg with `arguments`, its pipe:3 the write end kept in pipe_.
  bool Spawn(const std::vector<std::string>& arguments);
  // Closes the pipe and waits for ffmpeg; true when it ended well. Abandoned (or on a break
  // while waiting), its group is sent SIGTERM, and SIGKILL if it is still there a moment later.
  bool StopFfmpeg(bool abandon);
  bool Broken() const;
  bool WritePipe(const void* data, std::size_t count);
  // Writes the shown frame's picture for every video frame that begins before `time`.
  bool WriteUntil(machine::Dots time);
  bool AddSound(machine::Dots end);
  machine::Dots VideoFrameTime(std::uint64_t index) const;

  std::unique_ptr<file::OutputFile> file_;
  std::unique_ptr<file::OutputFile> silent_file_;
  VideoFormat format_;
  FrameRate rate_;
  std::string ffmpeg_;
  const machine::HaltRequest* halt_;
  pid_t child_ = -1;
  int pipe_ = -1;
  struct sigaction previous_pipe_action_ {};
  bool pipe_signal_ignored_ = false;

  std::unique_ptr<machine::Frame> shown_ = std::make_unique<machine::Frame>();
  bool has_shown_ = false;
  bool picture_current_ = false;  // image_ shows shown_
  picture::Image image_;
  std::uint64_t next_video_frame_ = 0;

  std::uint32_t beep_count_ = 0;
  std::vector<machine::Dots> beeps_;  // when each beep began
};

}  // namespace platform::host::record
