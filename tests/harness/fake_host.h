#pragma once

// A host for scenario tests: records how the program hands the machine over and which child
// programs it starts, lets the test act as the child while it "runs", and gives the program an
// environment of its own (empty until the test sets entries), never the process's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/host_link.h"
#include "platform/machine/pc/machine.h"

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

// "NAME=value" entries as a program's environment block, null-terminated.
class FakeEnvironment {
 public:
  FakeEnvironment() { Rebuild(); }
  FakeEnvironment(const FakeEnvironment&) = delete;
  FakeEnvironment& operator=(const FakeEnvironment&) = delete;

  // Sets `name` to `value`, replacing an earlier entry of that name.
  void Set(const std::string& name, const std::string& value);
  // Adds an entry after the others, even when one of that name is there already.
  void Add(const std::string& name, const std::string& value);
  std::optional<std::string> Get(const std::string& name) const;
  char* const* entries() const { return pointers_.data(); }

 private:
  void Rebuild();
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

class FakeHost final : public platform::dos::HostLink {
 public:
  explicit FakeHost(platform::machine::pc::Machine& machine) : machine_(machine) {}

  void HandOverToChild() override;
  void TakeBackFromChild() override;
  bool RunChild(const char* path, char* const* arguments) override;
  char* const* Environment() const override { return environment.entries(); }

  // The program's environment.
  FakeEnvironment environment;
  // Runs as the child of every started run (press keys, change the environment, ...).
  std::function<void(const ChildRun&)> on_child;
  // Whether a child with a non-empty path starts.
  bool children_start = true;

  const std::vector<ChildRun>& runs() const { return runs_; }
  const std::vector<HostEvent>& events() const { return events_; }

 private:
  platform::machine::pc::Machine& machine_;
  std::vector<ChildRun> runs_;
  std::vector<HostEvent> events_;
  bool handed_over_ = false;
};

}  // namespace harness
