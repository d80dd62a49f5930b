#pragma once

// How long a caller of the board may stay: a caller who presses no key for the idle limit, or
// whose call has lasted the call limit, is hung up on (the program halted as by a break from
// outside). A thread of its own ("limits") looks once a second; a limit of zero is none.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/machine/host_port.h"

namespace platform::host::kiosk {

// The words on the caller's screen when the board hangs up: the modem's own.
inline constexpr const char kHangUpWords[] = "NO CARRIER";

class CallLimits {
 public:
  using Clock = std::chrono::steady_clock;
  CallLimits(const machine::HostPort& port, Clock::duration idle_limit, Clock::duration call_limit);
  ~CallLimits();
  CallLimits(const CallLimits&) = delete;
  CallLimits& operator=(const CallLimits&) = delete;

  // A limit ended the call.
  bool hung_up() const { return hung_up_.load(std::memory_order_acquire); }

 private:
  void Watch();

  const machine::HostPort& port_;
  const Clock::duration idle_limit_;
  const Clock::duration call_limit_;
  std::atomic<bool> hung_up_{false};
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread watcher_;
};

// The hang-up words below the last screen, on the terminal `fd`, given up after a short wait
// for a terminal that does not take them.
void SayHangUp(int fd);

}  // namespace platform::host::kiosk
