#include "platform/host/child/process_group_end.h"

#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace platform::host::child {

namespace {

constexpr int kPollMilliseconds = 10;

// Whether a process of `group` is still running: one that has ended but waits to be reaped (a
// zombie, which no one may reap soon where the system's first process does not) runs no more.
bool RunningMember(pid_t group) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return true;
  bool running = false;
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    std::FILE* stat = std::fopen(path.c_str(), "r");
    if (stat == nullptr) continue;
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // "pid (name) state ppid pgrp ...": the name may hold anything, so from its last ")".
    const char* fields = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    int parent = 0, member_group = 0;
    if (fields == nullptr || std::sscanf(fields + 1, " %c %d %d", &state, &parent, &member_group) != 3) continue;
    if (member_group == group && state != 'Z' && state != 'X') {
      running = true;
      break;
    }
  }
  closedir(processes);
  return running;
}

bool GroupGone(pid_t group) { return (killpg(group, 0) != 0 && errno == ESRCH) || !RunningMember(group); }

void Send(pid_t group, int signal) {
  if (signal != 0) killpg(group, signal);
  killpg(group, SIGCONT);
}

// True once the group is gone, within the grace.
bool GoneWithin(pid_t group, const std::function<void()>& reap) {
  for (int waited = 0;; waited += kPollMilliseconds) {
    if (reap) reap();
    if (GroupGone(group)) return true;
    if (waited >= kGroupEndGraceMilliseconds) return false;
    const timespec pause{0, kPollMilliseconds * 1'000'000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

void EndProcessGroup(pid_t group, int signal, const std::function<void()>& reap) {
  if (group <= 0) return;
  Send(group, signal);
  if (GoneWithin(group, reap)) return;
  if (signal != SIGTERM) {
    Send(group, SIGTERM);
    if (GoneWithin(group, reap)) return;
  }
  killpg(group, SIGKILL);
}

}  // namespace platform::host::child
