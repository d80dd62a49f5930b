#include "tests/record/demo_run.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/host/run/demo_script.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/video_timing.h"

namespace record_test {

DemoRun RunDemo(const std::vector<platform::host::record::Recorder*>& recorders, std::uint64_t until_ms,
                const std::string& extra_keys, std::uint64_t extra_keys_ms) {
  DemoRun run;
  run.scenario = std::make_unique<harness::Scenario>();
  for (const platform::host::run::DemoKey& key : platform::host::run::DemoKeys()) {
    run.scenario->Press(platform::machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  if (!extra_keys.empty()) run.scenario->Type(extra_keys, extra_keys_ms);
  bool failed = false;
  run.scenario->OnEachFrame([&](const Frame& frame) {
    for (auto* recorder : recorders) failed |= !recorder->AddFrame(frame, frame.start_time);
  });
  const harness::Outcome outcome = run.scenario->Run(until_ms);
  run.end = outcome.time_limit_reached ? platform::machine::Milliseconds(until_ms)
                                       : run.frames().back().start_time + platform::machine::kDotsPerFrame;
  for (auto* recorder : recorders) failed |= !recorder->Finish(run.end);
  run.finished = !failed;
  return run;
}

std::unique_ptr<Frame> ToFrame(const RecordedFrame& recorded) {
  auto frame = std::make_unique<Frame>();
  static_cast<platform::machine::FrameState&>(*frame) = recorded;
  frame->dac_change_count = static_cast<int>(recorded.dac_changes.size());
  std::copy(recorded.dac_changes.begin(), recorded.dac_changes.end(), frame->dac_changes.begin());
  return frame;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nocarrier-record-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

ScratchDirectory::~ScratchDirectory() { std::filesystem::remove_all(path_); }

std::vector<std::string> ScratchDirectory::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace record_test
