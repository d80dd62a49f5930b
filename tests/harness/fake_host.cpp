#include "tests/harness/fake_host.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace harness {

void FakeHost::HandOverToChild() {
  events_.push_back(HostEvent::kHandOver);
  handed_over_ = true;
}

void FakeHost::TakeBackFromChild() {
  events_.push_back(HostEvent::kTakeBack);
  handed_over_ = false;
}

bool FakeHost::RunChild(const char* path, char* const* arguments) {
  events_.push_back(HostEvent::kChildRun);
  ChildRun run;
  run.path = path;
  for (char* const* argument = arguments + 1; *argument != nullptr; ++argument) run.arguments.emplace_back(*argument);
  if (const char* comspec = std::getenv("COMSPEC")) run.comspec = comspec;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) != nullptr) run.working_directory = directory;
  run.time = machine_.now();
  run.handed_over = handed_over_;
  runs_.push_back(run);
  const bool started = children_start && !run.path.empty();
  if (started && on_child) on_child(runs_.back());
  return started;
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* previous = std::getenv(name)) previous_ = previous;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace harness
