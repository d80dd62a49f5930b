// Ending a child's process group: each harder signal only while a member still runs, and a
// member that has ended but is not reaped (a zombie) no longer counts.

#include "platform/host/child/process_group_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <vector>

namespace platform::host::child {
namespace {

// A child in a group of its own that ignores `ignored` and waits; returned once it has set up.
pid_t StartMember(const std::vector<int>& ignored) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    for (const int signal : ignored) std::signal(signal, SIG_IGN);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  setpgid(child, child);
  char byte = 0;
  close(ready[1]);
  if (read(ready[0], &byte, 1) != 1) byte = 0;
  close(ready[0]);
  return byte == 'r' ? child : -1;
}

TEST(ProcessGroupEnd, EachHarderSignalOnlyWhileAMemberRuns) {
  const struct {
    std::vector<int> ignored;
    int ended_by;
  } cases[] = {{{}, SIGHUP}, {{SIGHUP}, SIGTERM}, {{SIGHUP, SIGTERM}, SIGKILL}};
  for (const auto& c : cases) {
    const pid_t member = StartMember(c.ignored);
    ASSERT_GT(member, 0);
    int status = 0;
    bool reaped = false;
    EndProcessGroup(member, SIGHUP, [&] { reaped = reaped || waitpid(member, &status, WNOHANG) == member; });
    if (!reaped) reaped = waitpid(member, &status, 0) == member;
    ASSERT_TRUE(reaped);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.ended_by);
  }
}

TEST(ProcessGroupEnd, AMemberThatEndedButIsNotReapedRunsNoMore) {
  const pid_t member = StartMember({});
  ASSERT_GT(member, 0);
  kill(member, SIGKILL);
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(member), &ended, WEXITED | WNOWAIT), 0);  // a zombie now
  const auto start = std::chrono::steady_clock::now();
  EndProcessGroup(member, SIGHUP);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kGroupEndGraceMilliseconds))
      << "waited on a zombie";
  waitpid(member, nullptr, 0);
}

}  // namespace
}  // namespace platform::host::child
