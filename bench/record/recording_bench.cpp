// Host time and file size of a recording of the whole built-in demonstration, for each format:
// the free-running machine plays the demonstration and every published frame goes to the
// recording, as in `nocarrier --demo --record FILE` (the last screen held 3 s). Counters: the run's virtual seconds,
// host seconds per virtual second, how many times faster than real time, and the file's size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/record/recording_format.h"
#include "platform/host/record/recording_session.h"
#include "platform/host/record/video_recorder.h"
#include "platform/host/run/demo_script.h"
#include "platform/machine/clock.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

constexpr std::uint64_t kLimitMs = 200'000;  // far beyond the demonstration's end

const char* const kNames[] = {"demo.cast", "demo.webp", "demo.gif", "demo.mp4"};

void RecordDemonstration(benchmark::State& state) {
  const std::string name = kNames[state.range(0)];
  if (name.ends_with(".mp4") && !platform::host::record::FindFfmpeg()) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  std::string folder_pattern = (std::filesystem::temp_directory_path() / "nocarrier-bench-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(folder_pattern.data());
  const std::string path = (folder / name).string();
  double virtual_seconds = 0, host_seconds = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto recorder = platform::host::record::OpenRecorder(path, {}, error);
    if (!recorder) {
      state.SkipWithError(error.c_str());
      break;
    }
    harness::Scenario scenario(harness::Scenario::Recording::kNothing);
    for (const platform::host::run::DemoKey& key : platform::host::run::DemoKeys()) {
      scenario.Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
    }
    platform::machine::HaltRequest halt;
    platform::host::record::RecordingSession session(std::move(recorder), path, halt, {}, nullptr);
    scenario.OnEachFrame([&](const platform::machine::Frame& frame) { session.OnFrame(frame); });
    const harness::Outcome outcome = scenario.Run(kLimitMs);
    scenario.machine().PublishFinalScreen();  // as the launcher does: the screen the program left
    if (!outcome.ended || !session.Finish(true)) {
      state.SkipWithError("the demonstration was not recorded");
      break;
    }
    const platform::machine::Dots end = session.recorded();
    host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    virtual_seconds = static_cast<double>(end) / static_cast<double>(platform::machine::kDotClockHz);
    bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove_all(folder);
  state.counters["virtual_s"] = virtual_seconds;
  state.counters["host_s_per_virtual_s"] = host_seconds / virtual_seconds;
  state.counters["x_real_time"] = virtual_seconds / host_seconds;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(name);
}
BENCHMARK(RecordDemonstration)->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
