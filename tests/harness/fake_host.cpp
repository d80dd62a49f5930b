#include "tests/harness/fake_host.h"

#include <unistd.h>

#include <climits>

namespace harness {

namespace {

bool IsEntryOf(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

}  // namespace

void FakeEnvironment::Set(const std::string& name, const std::string& value) {
  std::erase_if(entries_, [&](const std::string& entry) { return IsEntryOf(entry, name); });
  entries_.push_back(name + "=" + value);
  Rebuild();
}

void FakeEnvironment::Add(const std::string& name, const std::string& value) {
  entries_.push_back(name + "=" + value);
  Rebuild();
}

std::optional<std::string> FakeEnvironment::Get(const std::string& name) const {
  for (const std::string& entry : entries_) {
    if (IsEntryOf(entry, name)) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

void FakeEnvironment::Rebuild() {
  pointers_.clear();
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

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
  run.comspec = environment.Get("COMSPEC");
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) != nullptr) run.working_directory = directory;
  run.time = machine_.now();
  run.handed_over = handed_over_;
  runs_.push_back(run);
  const bool started = children_start && !run.path.empty();
  if (started && on_child) on_child(runs_.back());
  return started;
}

}  // namespace harness
