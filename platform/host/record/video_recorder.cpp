#include "platform/host/record/video_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/child/child_group_attributes.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/exit_codes.h"

extern char** environ;

namespace platform::host::record {

namespace {

constexpr int kInputFd = 3;          // ffmpeg's pipe:3
constexpr int kPipeBytes = 1 << 20;  // a whole picture fits: fewer wake-ups of either side

constexpr std::uint64_t kSampleRate = 48'000;
// The BIOS beep, as the window sounds it: timer 2 in square-wave mode at divisor 533h of its
// 1,193,182 Hz clock (896.5 Hz), the speaker on for 31/64 s.
constexpr std::uint64_t kTimerInputHz = 1'193'182;
constexpr std::uint64_t kBeepTimerDivisor = 0x533;
constexpr std::uint64_t kToneSamples = kSampleRate * 31 / 64;
constexpr std::int16_t kToneAmplitude = 6000;
constexpr std::size_t kSamplesPerWrite = 4096;

// While ffmpeg does not read or end, how often a break is looked for.
constexpr int kBreakLookMilliseconds = 50;
// How long ffmpeg has to end after SIGTERM before it is killed.
constexpr int kTerminateGraceMilliseconds = 1000;
constexpr int kReapPollMilliseconds = 10;

void SleepMilliseconds(int milliseconds) {
  const timespec pause{0, static_cast<long>(milliseconds) * 1'000'000};
  nanosleep(&pause, nullptr);
}

// The wait status of `child` once it has ended, or none if it has not.
std::optional<int> Reaped(pid_t child) {
  int status = 0;
  pid_t taken;
  while ((taken = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (taken == 0) return std::nullopt;
  return taken < 0 ? -1 : status;
}

bool IsExecutable(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

const std::vector<std::string> kQuiet = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

std::vector<std::string> PictureArguments(VideoFormat format, FrameRate rate, const std::string& output) {
  std::vector<std::string> arguments = kQuiet;
  const std::vector<std::string> input = {
      "-f",
      "rawvideo",
      "-pixel_format",
      "rgb24",
      "-video_size",
      std::to_string(picture::kImageWidth) + "x" + std::to_string(picture::kImageHeight),
      "-framerate",
      std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator),
      "-i",
      "pipe:" + std::to_string(kInputFd),
      "-vf",
      "scale=iw*2:ih*2:flags=neighbor",
      "-pix_fmt",
      "yuv420p"};
  const std::vector<std::string> codec =
      format == VideoFormat::kMp4
          ? std::vector<std::string>{"-c:v",  "libx264",   "-preset",   "veryfast",   "-crf", "18",
                                     "-tune", "animation", "-movflags", "+faststart", "-f",   "mp4"}
          : std::vector<std::string>{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",  "-row-mt",
                                     "1",    "-crf",       "30",        "-b:v",     "0",         "-f", "webm"};
  arguments.insert(arguments.end(), input.begin(), input.end());
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  arguments.push_back(output);
  return arguments;
}

std::vector<std::string> SoundArguments(VideoFormat format, const std::string& silent, const std::string& output) {
  std::vector<std::string> arguments = kQuiet;
  const std::vector<std::string> inputs = {"-i",           silent,
                                           "-f",           "s16le",
                                           "-sample_rate", std::to_string(kSampleRate),
                                           "-channels",    "1",
                                           "-i",           "pipe:" + std::to_string(kInputFd),
                                           "-map",         "0:v",
                                           "-map",         "1:a",
                                           "-c:v",         "copy"};
  const std::vector<std::string> codec =
      format == VideoFormat::kMp4
          ? std::vector<std::string>{"-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", "-f", "mp4"}
          : std::vector<std::string>{"-c:a", "libopus", "-b:a", "64k", "-f", "webm"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  arguments.push_back(output);
  return arguments;
}

}  // namespace

std::optional<std::string> FindFfmpeg() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  for (const char* start = path;; ++start) {
    const char* end = std::strchr(start, ':');
    const std::string directory(start, end == nullptr ? std::strlen(start) : static_cast<std::size_t>(end - start));
    const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/ffmpeg";
    if (IsExecutable(candidate)) return candidate;
    if (end == nullptr) return std::nullopt;
    start = end;
  }
}

VideoRecorder::VideoRecorder(std::unique_ptr<file::OutputFile> file, std::unique_ptr<file::OutputFile> silent_file,
                             VideoFormat format, FrameRate rate, std::string ffmpeg, const machine::HaltRequest* halt)
    : file_(std::move(file)),
      silent_file_(std::move(silent_file)),
      format_(format),
      rate_(rate),
      ffmpeg_(std::move(ffmpeg)),
      halt_(halt) {}

VideoRecorder::~VideoRecorder() {
  if (child_ > 0) StopFfmpeg(true);
  if (pipe_signal_ignored_) sigaction(SIGPIPE, &previous_pipe_action_, nullptr);
}

bool VideoRecorder::Start() {
  // A pipe whose reader ended gives EPIPE, not the signal that would end this process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pipe_signal_ignored_ = sigaction(SIGPIPE, &ignore, &previous_pipe_action_) == 0;
  return Spawn(PictureArguments(format_, rate_, silent_file_->temporary_path()));
}

bool VideoRecorder::Spawn(const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Fail(std::string("pipe: ") + std::strerror(errno));
  fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[0], kInputFd);
  // A group of its own: Ctrl-C is the show's break, which then ends ffmpeg.
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_t attributes;
  child::InitChildGroupAttributes(attributes, defaults);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int error = posix_spawn(&child_, ffmpeg_.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  pipe_ = ends[1];
  // Never blocked in a write past a break: a full pipe is waited for in poll.
  fcntl(pipe_, F_SETFL, O_NONBLOCK);
  if (error != 0) {
    child_ = -1;
    close(pipe_);
    pipe_ = -1;
    return Fail("cannot start " + ffmpeg_ + ": " + std::strerror(error));
  }
  return true;
}

bool VideoRecorder::Broken() const { return halt_ != nullptr && halt_->code() == machine::kBreakExitCode; }

bool VideoRecorder::StopFfmpeg(bool abandon) {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ < 0) return false;
  std::optional<int> status;
  // Its end of input lets ffmpeg finish the file, which takes a while: waited for until a break.
  for (int pause_ms = 1; !abandon && !(status = Reaped(child_));
       pause_ms = std::min(2 * pause_ms, kBreakLookMilliseconds)) {
    abandon = Broken();
    if (!abandon) SleepMilliseconds(pause_ms);
  }
  if (abandon) {
    killpg(child_, SIGTERM);
    for (int waited = 0; !(status = Reaped(child_)) && waited < kTerminateGraceMilliseconds;
         waited += kReapPollMilliseconds) {
      SleepMilliseconds(kReapPollMilliseconds);
    }
    if (!status) {
      killpg(child_, SIGKILL);
      while (!(status = Reaped(child_))) SleepMilliseconds(kReapPollMilliseconds);
    }
  }
  child_ = -1;
  return !abandon && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

bool VideoRecorder::WritePipe(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write(pipe_, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (Broken()) {
        StopFfmpeg(true);
        return Fail("the recording was stopped by a break while ffmpeg did not read");
      }
      pollfd out{pipe_, POLLOUT, 0};
      poll(&out, 1, kBreakLookMilliseconds);
      continue;
    }
    StopFfmpeg(true);
    return Fail("ffmpeg stopped before the end of the recording (see its message above)");
  }
  return true;
}

machine::Dots VideoRecorder::VideoFrameTime(std::uint64_t index) const {
  return index * machine::kDotClockHz * rate_.denominator / rate_.numerator;
}

bool VideoRecorder::WriteUntil(machine::Dots time) {
  if (!has_shown_) return true;
  while (VideoFrameTime(next_video_frame_) < time) {
    if (!picture_current_) {
      picture::RenderFrame(*shown_, image_);
      picture_current_ = true;
    }
    if (!WritePipe(image_.rgb.data(), image_.rgb.size())) return false;
    ++next_video_frame_;
  }
  return true;
}

bool VideoRecorder::AddFrame(const machine::Frame& frame, machine::Dots time) {
  if (child_ < 0) return Fail("ffmpeg is not running");
  if (!WriteUntil(time)) return false;
  if (has_shown_ && frame.beep_count != beep_count_) beeps_.push_back(time);
  beep_count_ = frame.beep_count;
  if (!has_shown_ || !picture::LooksTheSame(frame, *shown_)) {
    machine::CopyFrame(frame, *shown_);
    picture_current_ = false;
  }
  has_shown_ = true;
  return true;
}

bool VideoRecorder::AddSound(machine::Dots end) {
  if (!Spawn(SoundArguments(format_, silent_file_->temporary_path(), file_->temporary_path()))) return false;
  const std::uint64_t total = TicksAt(end, kSampleRate);
  std::vector<std::int16_t> samples;
  std::size_t next_beep = 0;
  std::uint64_t tone_start = 0, tone_end = 0;
  for (std::uint64_t first = 0; first < total; first += samples.size()) {
    samples.assign(static_cast<std::size_t>(std::min<std::uint64_t>(total - first, kSamplesPerWrite)), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const std::uint64_t n = first + i;
      while (next_beep < beeps_.size() && TicksAt(beeps_[next_beep], kSampleRate) <= n) {
        tone_start = TicksAt(beeps_[next_beep++], kSampleRate);
        tone_end = tone_start + kToneSamples;
      }
      if (n >= tone_end) continue;
      // Half periods since the tone began: the output flips every divisor/2 timer clocks.
      const bool high = (n - tone_start) * kTimerInputHz * 2 / (kSampleRate * kBeepTimerDivisor) % 2 == 0;
      samples[i] = high ? kToneAmplitude : static_cast<std::int16_t>(-kToneAmplitude);
    }
    if (!WritePipe(samples.data(), samples.size() * sizeof(std::int16_t))) return false;
  }
  if (!StopFfmpeg(false))
    return Fail(Broken() ? "the recording was stopped by a break while ffmpeg added the sound"
                         : "ffmpeg could not add the sound (see its message above)");
  return true;
}

bool VideoRecorder::Finish(machine::Dots end) {
  if (child_ < 0) return Fail("ffmpeg is not running");
  if (!WriteUntil(end)) return false;
  if (!StopFfmpeg(false))
    return Fail(Broken() ? "the recording was stopped by a break while ffmpeg made the video"
                         : "ffmpeg could not make the video (see its message above)");
  file::OutputFile& complete = beeps_.empty() ? *silent_file_ : *file_;
  if (!beeps_.empty() && !AddSound(end)) return false;
  std::string error;
  if (!complete.Commit(error)) return Fail(error);
  return true;
}

}  // namespace platform::host::record
