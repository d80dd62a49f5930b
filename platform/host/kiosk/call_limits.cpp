#include "platform/host/kiosk/call_limits.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::host::kiosk {

namespace {

constexpr auto kLookInterval = std::chrono::seconds(1);
constexpr int kHangUpWriteWaitMs = 200;

}  // namespace

CallLimits::CallLimits(const machine::HostPort& port, Clock::duration idle_limit, Clock::duration call_limit)
    : port_(port), idle_limit_(idle_limit), call_limit_(call_limit) {
  watcher_ = std::thread([this] { Watch(); });
}

CallLimits::~CallLimits() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  watcher_.join();
}

void CallLimits::Watch() {
  pthread_setname_np(pthread_self(), "limits");
  const Clock::time_point start = Clock::now();
  Clock::time_point last_key = start;
  std::uint32_t presses = port_.keys.presses().load(std::memory_order_acquire);
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_.wait_for(lock, kLookInterval, [this] { return stopping_; })) return;
    const Clock::time_point now = Clock::now();
    if (const std::uint32_t seen = port_.keys.presses().load(std::memory_order_acquire); seen != presses) {
      presses = seen;
      last_key = now;
    }
    const bool idle = idle_limit_.count() > 0 && now - last_key >= idle_limit_;
    const bool over = call_limit_.count() > 0 && now - start >= call_limit_;
    if (idle || over) {
      hung_up_.store(true, std::memory_order_release);
      port_.RequestHalt(machine::kBreakExitCode);
      return;
    }
  }
}

void SayHangUp(int fd) {
  const std::string words = std::string("\r\n") + kHangUpWords + "\r\n";
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  std::size_t written = 0;
  while (written < words.size()) {
    const ssize_t count = write(fd, words.data() + written, words.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, kHangUpWriteWaitMs) <= 0) break;
    } else if (count < 0 && errno != EINTR) {
      break;
    }
  }
  fcntl(fd, F_SETFL, flags);
}

}  // namespace platform::host::kiosk
