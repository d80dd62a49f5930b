#include "platform/host/display/window/pc_speaker.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::host::display::window {

namespace {
// A quarter of full scale: the speaker's square wave is loud enough without clipping anything
// else the user hears.
constexpr std::int16_t kLevel = 8192;

// While it lives, standard error goes nowhere: ALSA's library writes a dozen lines of its own
// to it when the machine has no sound card, which is no news to a user who hears nothing.
// Only for the opening, before the program's thread starts.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StandardErrorSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_;
};

}  // namespace

std::vector<std::int16_t> BeepSamples(int sample_rate) {
  const std::int64_t count = (sample_rate * kBeepSixtyFourths + 32) / 64;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (std::int64_t n = 0; n < count; ++n) {
    // Half periods of the timer's output since the beep began.
    const std::int64_t half_periods = n * kTimerInputHz * 2 / (kBeepTimerDivisor * sample_rate);
    samples[static_cast<std::size_t>(n)] = half_periods % 2 == 0 ? kLevel : static_cast<std::int16_t>(-kLevel);
  }
  return samples;
}

bool PcSpeaker::Open() {
  const StandardErrorSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    Close();
    return false;
  }
  beep_ = BeepSamples(kSampleRate);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void PcSpeaker::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_started_ = false;
}

void PcSpeaker::Beep(std::uint32_t count) {
  if (device_ == 0) return;
  const auto beep_bytes = static_cast<Uint32>(beep_.size() * sizeof beep_[0]);
  for (std::uint32_t i = 0; i < count && SDL_GetQueuedAudioSize(device_) <= beep_bytes; ++i) {
    SDL_QueueAudio(device_, beep_.data(), beep_bytes);
  }
}

}  // namespace platform::host::display::window
