// The BIOS beep through SDL's audio: its samples, and what reaches SDL's disk audio driver.

#include "platform/host/display/window/pc_speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace platform::host::display::window {
namespace {

// 1,193,182 Hz / 1331, independently of the generator.
constexpr double kBeepHz = 896.4553;

// Cycles per second of a square wave, from the mean distance between its first and last change
// of sign (to within a sample over the whole beep: about 0.05 Hz).
double Frequency(const std::vector<std::int16_t>& samples, int sample_rate) {
  std::size_t first = 0, last = 0;
  int changes = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i] < 0) == (samples[i - 1] < 0)) continue;
    if (changes++ == 0) first = i;
    last = i;
  }
  if (changes < 2) return 0;
  const double half_period = static_cast<double>(last - first) / (changes - 1);
  return sample_rate / (2 * half_period);
}

TEST(BeepSamples, AreTheBiosBeepsPitchAndLength) {
  for (int rate : {48'000, 44'100, 22'050}) {
    SCOPED_TRACE(rate);
    const std::vector<std::int16_t> samples = BeepSamples(rate);
    EXPECT_NEAR(static_cast<double>(samples.size()), rate * 31.0 / 64.0, 0.5);  // 484.4 ms
    EXPECT_NEAR(Frequency(samples, rate), kBeepHz, 0.2);
    EXPECT_GT(samples.front(), 0);
    for (std::int16_t sample : samples) ASSERT_TRUE(sample == samples.front() || sample == -samples.front());
  }
}

// The samples SDL's disk driver has written to `file` so far, the silence left out.
std::vector<std::int16_t> SoundWritten(const std::string& file, std::size_t& silence_after) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> sound;
  silence_after = 0;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + at, 2);
    if (sample != 0) {
      sound.push_back(sample);
      silence_after = 0;
    } else {
      ++silence_after;
    }
  }
  return sound;
}

TEST(PcSpeaker, QueuesBeepsToTheAudioDeviceAndDropsABurstBeyondTheNextOne) {
  const std::string file = testing::TempDir() + "pc_speaker_test." + std::to_string(getpid()) + ".raw";
  std::remove(file.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  PcSpeaker speaker;
  ASSERT_TRUE(speaker.Open()) << SDL_GetError();
  speaker.Beep(3);  // one sounds, one waits, the third is dropped
  // The disk driver writes at the pace of real time (two beeps are 0.97 s): wait for silence
  // after the sound.
  const std::size_t beep_length = BeepSamples(PcSpeaker::kSampleRate).size();
  std::vector<std::int16_t> sound;
  std::size_t silence_after = 0;
  for (int waited_ms = 0; waited_ms < 10'000; waited_ms += 100) {
    usleep(100'000);
    sound = SoundWritten(file, silence_after);
    if (!sound.empty() && silence_after >= beep_length) break;
  }
  speaker.Close();
  unsetenv("SDL_AUDIODRIVER");
  std::remove(file.c_str());

  ASSERT_EQ(sound.size(), 2 * beep_length);
  sound.resize(beep_length);
  EXPECT_NEAR(Frequency(sound, PcSpeaker::kSampleRate), kBeepHz, 0.2);
}

}  // namespace
}  // namespace platform::host::display::window
