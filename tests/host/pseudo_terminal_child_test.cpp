// A child on a pseudo-terminal of its own: its terminal, its Ctrl-C, its hang-up.

#include "platform/host/child/pseudo_terminal_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

TEST(PseudoTerminalChild, AHangUpEndsTheChildAndOneThatIgnoresItIsKilled) {
  for (const char* script : {"echo ready; exec sleep 30", "trap '' HUP; echo ready; while :; do sleep 1; done"}) {
    SCOPED_TRACE(script);
    child::PseudoTerminalChild child;
    ASSERT_TRUE(StartShell(child, script));
    ReadUntil(child, "ready");
    const auto start = Clock::now();
    child.HangUp();
    child.Wait();
    EXPECT_TRUE(child.Ended());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(child::PseudoTerminalChild::kHangUpGraceMilliseconds) +
                                        std::chrono::seconds(2));
  }
}

}  // namespace
}  // namespace platform::host::child
