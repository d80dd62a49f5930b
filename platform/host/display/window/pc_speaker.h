#pragma once

// The PC speaker through SDL's audio. A beep is the BIOS's: timer 2 in square-wave mode at
// divisor 533h (1,193,182 Hz / 1331 = 896.5 Hz) with the speaker gate open for 31/64 s, the
// tone the video BIOS sounds for BEL. The window's thread queues it to the audio device, so the
// program thread never waits for a beep; a beep that comes while one is still waiting to start
// is dropped, so a held key cannot pile up seconds of sound.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::host::display::window {

inline constexpr std::int64_t kTimerInputHz = 1'193'182;  // the 8253's clock: 14.31818 MHz / 12
inline constexpr std::int64_t kBeepTimerDivisor = 0x533;
inline constexpr std::int64_t kBeepSixtyFourths = 31;  // the beep's length in 1/64 s

// One beep as signed 16-bit mono samples at `sample_rate`: the square wave starting high, for
// the beep's length rounded to whole samples.
std::vector<std::int16_t> BeepSamples(int sample_rate);

class PcSpeaker {
 public:
  static constexpr int kSampleRate = 48'000;

  PcSpeaker() = default;
  ~PcSpeaker() { Close(); }
  PcSpeaker(const PcSpeaker&) = delete;
  PcSpeaker& operator=(const PcSpeaker&) = delete;

  // Opens SDL's audio output. False when the machine has none: the beeps are silent then.
  bool Open();
  void Close();
  // Queues `count` beeps (at most one waits behind the one sounding); nothing when not open.
  void Beep(std::uint32_t count = 1);

 private:
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_started_ = false;
  std::vector<std::int16_t> beep_;
};

}  // namespace platform::host::display::window
