#pragma once

// A host for scenario tests: records how the program hands the machine over and which child
// programs it starts, and lets the test act as the child while it "runs".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine/machine.h"

namespace harness {

struct ChildRun {
  std::string path;
  std::vector<std::string> arguments;  // argv[1] on
  std::optional<std::string> comspec;  // COMSPEC in the environment the child inherits
  std::string working_directory;
  platform::machine::Dots time = 0;  // virtual time of the call
  bool handed_over = false;          // the machine was handed to the child when it ran
};

enum class HostEvent { kHandOver, kChildRun, kTakeBack };

class FakeHost final : public platform::HostLink {
 public:
  explicit FakeHost(platform::machine::Machine& machine) : machine_(machine) {}

  void HandOverToChild() override;
  void TakeBackFromChild() override;
  bool RunChild(const char* path, char* const* arguments) override;

  // Runs as the child of every started run (press keys, change the environment, ...).
  std::function<void(const ChildRun&)> on_child;
  // Whether a child with a non-empty path starts.
  bool children_start = true;

  const std::vector<ChildRun>& runs() const { return runs_; }
  const std::vector<HostEvent>& events() const { return events_; }

 private:
  platform::machine::Machine& machine_;
  std::vector<ChildRun> runs_;
  std::vector<HostEvent> events_;
  bool handed_over_ = false;
};

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace harness
