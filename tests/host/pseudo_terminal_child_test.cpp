// A child on a pseudo-terminal of its own: its terminal, its Ctrl-C, its hang-up.

#include "platform/host/child/pseudo_terminal_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/child/terminal_signals_ignored.h"

extern char** environ;

namespace platform::host::child {
namespace {

using Clock = std::chrono::steady_clock;

bool StartShell(child::PseudoTerminalChild& child, const char* script) {
  const char* arguments[] = {"/bin/sh", "-c", script, nullptr};
  return child.Start("/bin/sh", const_cast<char* const*>(arguments), environ, 25, 80);
}

// What the child writes, until `wanted` appears or five seconds pass.
std::string ReadUntil(child::PseudoTerminalChild& child, const std::string& wanted) {
  std::string output;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (output.find(wanted) == std::string::npos && Clock::now() < deadline) {
    pollfd wait{child.terminal(), POLLIN, 0};
    if (poll(&wait, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(child.terminal(), buffer, sizeof buffer);
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
    if (got == 0 || (got < 0 && errno == EIO)) break;
  }
  return output;
}

bool EndsWithin(child::PseudoTerminalChild& child, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!child.Ended()) {
    if (Clock::now() >= deadline) return false;
    usleep(10'000);
  }
  return true;
}

TEST(PseudoTerminalChild, RunsOnA25By80TerminalThatIsItsControllingTerminal) {
  child::PseudoTerminalChild child;
  ASSERT_TRUE(StartShell(child, "stty size; test -t 0 && test -t 1 && echo on-tty; : < /dev/tty && echo ctty"));
  const std::string output = ReadUntil(child, "ctty");
  EXPECT_NE(output.find("25 80"), std::string::npos) << output;
  EXPECT_NE(output.find("on-tty"), std::string::npos) << output;
  EXPECT_NE(output.find("ctty"), std::string::npos) << output;
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(5)));
}

TEST(PseudoTerminalChild, CtrlCOnItsTerminalInterruptsItWhileThisProcessIgnoresAndBlocksIt) {
  // As while a child of the show runs: SIGINT ignored, and blocked on the program thread.
  const child::TerminalSignalsIgnored ignored;
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous);

  child::PseudoTerminalChild child;
  ASSERT_TRUE(StartShell(child, "echo ready; exec sleep 30"));
  ReadUntil(child, "ready");
  usleep(100'000);  // the shell has become sleep
  ASSERT_EQ(write(child.terminal(), "\x03", 1), 1);
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(5)));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TEST(PseudoTerminalChild, AProgramThatCannotRunDoesNotStart) {
  child::PseudoTerminalChild child;
  const char* arguments[] = {"/nonexistent/editor", nullptr};
  EXPECT_FALSE(child.Start(arguments[0], const_cast<char* const*>(arguments), environ, 25, 80));
  EXPECT_EQ(child.terminal(), -1);
  EXPECT_TRUE(child.Ended());
}

// alive PID: the process exists and is not a zombie (no one may reap an orphan here).
bool Alive(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* stat = std::fopen(path, "r");
  if (stat == nullptr) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* state = read ? std::strrchr(line, ')') : nullptr;
  return state != nullptr && state[1] == ' ' && state[2] != 'Z';
}

// A hang-up ends the child, one that ignores it, and what the child started and left behind
// ignoring it and SIGTERM too (an editor under an interpreter that ends at once).
TEST(PseudoTerminalChild, AHangUpEndsTheChildAndAllItStarted) {
  const char* scripts[] = {
      "echo ready 0; exec sleep 30",
      "trap '' HUP; echo ready 0; while :; do sleep 1; done",
      "(trap '' HUP TERM; exec sleep 30) & echo ready $!; wait",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    child::PseudoTerminalChild child;
    ASSERT_TRUE(StartShell(child, script));
    const std::string output = ReadUntil(child, "\n");
    const std::size_t ready = output.find("ready ");
    ASSERT_NE(ready, std::string::npos) << output;
    const pid_t left = static_cast<pid_t>(std::atoi(output.c_str() + ready + 6));
    const auto start = Clock::now();
    child.HangUp();
    child.Wait();
    EXPECT_TRUE(child.Ended());
    // Long before the children's own end at 30 s: the hang-up's signals ended them, however busy
    // the machine is (the graces between the signals are half a second each).
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    if (left > 0) {
      for (int i = 0; i < 100 && Alive(left); ++i) usleep(10'000);
      EXPECT_FALSE(Alive(left)) << "what the child started is still running";
      if (Alive(left)) kill(left, SIGKILL);
    }
  }
}

}  // namespace
}  // namespace platform::host::child
