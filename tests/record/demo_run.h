#pragma once

// The built-in demonstration on a fresh free-running machine for the recorder tests: every
// published frame is recorded and handed to the recorders under test at its start time, and
// the recordings are finished where the run stops.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/record/recorder.h"
#include "platform/machine/frame.h"
#include "tests/harness/scenario.h"

namespace record_test {

using harness::RecordedFrame;
using platform::machine::Dots;
using platform::machine::Frame;

struct DemoRun {
  std::unique_ptr<harness::Scenario> scenario;
  Dots end = 0;          // where the recordings end: the limit, or a frame after the last frame
  bool finished = true;  // every recorder's Finish succeeded

  const std::vector<RecordedFrame>& frames() const { return scenario->frames(); }
};

// Runs the demonstration, with `extra_keys` typed at `extra_keys_ms` when given, for `until_ms`
// of virtual time (or to its end).
DemoRun RunDemo(const std::vector<platform::host::record::Recorder*>& recorders, std::uint64_t until_ms,
                const std::string& extra_keys = "", std::uint64_t extra_keys_ms = 0);

// A recorded frame as the machine published it, for the renderer and the cell grid.
std::unique_ptr<Frame> ToFrame(const RecordedFrame& recorded);

// A directory of its own under the system's temporary directory, removed with its contents.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names in the directory.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);

}  // namespace record_test
