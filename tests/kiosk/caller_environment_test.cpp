#include "platform/host/kiosk/caller_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::host::kiosk {
namespace {

std::vector<std::string> Kept(std::vector<std::string> entries) {
  std::vector<char*> environment;
  environment.reserve(entries.size() + 1);
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);
  return CallerEnvironment(environment.data());
}

TEST(CallerEnvironmentTest, OnlyTheTerminalAndLocaleOfPlainValues) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "LC_CTYPE=C.UTF-8"},
       {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "LC_CTYPE=C.UTF-8"}},
      // What would run a program or choose a file is dropped.
      {{"TERM=ansi", "COMSPEC=/bin/sh", "EDITOR=vi", "VISUAL=vi", "NOCARRIER_DOCUMENTS=/etc", "TERMINFO=/tmp",
        "TERMINFO_DIRS=/tmp", "HOME=/tmp", "LD_PRELOAD=/tmp/x.so", "PATH=/tmp"},
       {"TERM=ansi"}},
      // No terminal named, or one named by a path or with odd characters: the safe default.
      {{}, {"TERM=ansi"}},
      {{"TERM="}, {"TERM=ansi"}},
      {{"TERM=../../tmp/evil"}, {"TERM=ansi"}},
      {{"TERM=-oops"}, {"TERM=ansi"}},
      {{"TERM=xterm\x1b]0;x\x07"}, {"TERM=ansi"}},
      {{"TERM=" + std::string(65, 'x')}, {"TERM=ansi"}},
      {{"TERM=" + std::string(64, 'x')}, {"TERM=" + std::string(64, 'x')}},
      {{"LANG=C.UTF-8;rm", "TERM=vt100"}, {"TERM=vt100"}},
      // The first entry of a name is the one that counts; a bad one is not replaced by a later one.
      {{"TERM=linux", "TERM=xterm"}, {"TERM=linux"}},
      {{"TERM=a/b", "TERM=xterm"}, {"TERM=ansi"}},
      {{"NO_COLOR=1", "TERMX=y"}, {"TERM=ansi", "NO_COLOR=1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(c.given), c.kept) << (c.given.empty() ? "" : c.given[0]);
}

}  // namespace
}  // namespace platform::host::kiosk
