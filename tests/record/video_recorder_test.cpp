// Videos through ffmpeg, where it is installed: as many frames as the rate gives for the
// recorded virtual time, and a sound track exactly when the show beeped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>

#include "platform/host/record/recording_format.h"
#include "platform/host/record/video_recorder.h"
#include "platform/machine/video_timing.h"
#include "tests/record/demo_run.h"

namespace {

using platform::host::record::FindFfmpeg;
using platform::host::record::FrameRate;
using platform::host::record::OpenRecorder;
using record_test::ScratchDirectory;

// ffprobe's view of a file: "video.frames", "video.width", "audio" (1 when there is sound),
// "duration" in seconds.
std::map<std::string, double> Probe(const std::string& path) {
  const std::string command =
      "ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames,width "
      "-show_entries format=duration -of default=noprint_wrappers=1 '" +
      path + "'";
  std::map<std::string, double> facts;
  std::FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return facts;
  char line[256];
  std::string type;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string text(line);
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = text.substr(0, equals), value = text.substr(equals + 1, text.size() - equals - 2);
    if (key == "codec_type") {
      type = value;
      if (type == "audio") facts["audio"] = 1;
    } else if (key == "nb_read_frames" && type == "video") {
      facts["video.frames"] = std::stod(value);
    } else if (key == "width" && type == "video") {
      facts["video.width"] = std::stod(value);
    } else if (key == "duration") {
      facts["duration"] = std::stod(value);
    }
  }
  pclose(out);
  return facts;
}

// The sound track decoded to 48 kHz mono: when the first loud sample comes and how long the
// loud part lasts, in seconds.
struct Tone {
  double start = -1, length = 0;
};
Tone FindTone(const std::string& path) {
  const std::string command = "ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -ac 1 -ar 48000 -";
  std::FILE* out = popen(command.c_str(), "r");
  Tone tone;
  if (out == nullptr) return tone;
  std::int16_t sample = 0;
  std::int64_t first = -1, last = -1;
  for (std::int64_t n = 0; std::fread(&sample, sizeof sample, 1, out) == 1; ++n) {
    if (std::abs(sample) < 1500) continue;
    if (first < 0) first = n;
    last = n;
  }
  pclose(out);
  if (first >= 0) tone = {static_cast<double>(first) / 48000, static_cast<double>(last - first) / 48000};
  return tone;
}

struct VideoCase {
  const char* name;
  FrameRate rate;
  std::string keys;  // typed at 2 s: twenty keys overflow the keyboard buffer, which beeps
  friend void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }
};

class VideoRecording : public testing::TestWithParam<VideoCase> {
 protected:
  void SetUp() override {
    if (!FindFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
};

TEST_P(VideoRecording, HasTheFramesOfTheVirtualTimeAndSoundForBeeps) {
  const VideoCase& c = GetParam();
  ScratchDirectory directory;
  const std::string path = directory / c.name;
  std::string error;
  auto recorder = OpenRecorder(path, {c.rate}, error);
  ASSERT_TRUE(recorder) << error;
  constexpr std::uint64_t kLengthMs = 3000;
  const record_test::DemoRun run = record_test::RunDemo({recorder.get()}, kLengthMs, c.keys, 2000);
  ASSERT_TRUE(run.finished) << recorder->error();
  recorder.reset();
  EXPECT_EQ(directory.Names(), std::vector<std::string>{c.name});

  const auto facts = Probe(path);
  const double seconds = kLengthMs / 1000.0;
  const double frames =
      std::ceil(seconds * static_cast<double>(c.rate.numerator) / static_cast<double>(c.rate.denominator));
  ASSERT_TRUE(facts.count("video.frames")) << "no video stream in " << path;
  EXPECT_EQ(facts.at("video.frames"), frames);
  EXPECT_EQ(facts.at("video.width"), 2 * 736) << "doubled, nearest neighbour";
  EXPECT_NEAR(facts.at("duration"), seconds, 0.05);
  EXPECT_EQ(facts.count("audio"), c.keys.empty() ? 0u : 1u);
  if (!c.keys.empty()) {
    // The full keyboard buffer beeps as the keys come in at 2 s: the BIOS tone, 31/64 s long.
    const Tone tone = FindTone(path);
    EXPECT_NEAR(tone.start, 2.0, 0.04);
    EXPECT_NEAR(tone.length, 31.0 / 64, 0.04);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoRecording,
                         testing::Values(VideoCase{"show.mp4", platform::host::record::kNativeFrameRate, ""},
                                         VideoCase{"beeps.mp4", {30, 1}, "abcdefghijklmnopqrst"},
                                         VideoCase{"show.webm", {25, 1}, "abcdefghijklmnopqrst"}),
                         [](const testing::TestParamInfo<VideoCase>& param) {
                           std::string name = param.param.name;
                           return name.replace(name.find('.'), 1, "_");
                         });

}  // namespace
