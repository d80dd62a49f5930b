#include "platform/host/run/pacer_clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform::host::run {
namespace {

// The futex word is the atomic's own 32 bits.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

long Futex(const std::atomic<std::uint32_t>& word, int operation, std::uint32_t value, const timespec* deadline) {
  auto* address = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(&word));
  return syscall(SYS_futex, address, operation, value, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

class SteadyClock final : public PacerClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }

  void SleepUntil(const std::atomic<std::uint32_t>& word, std::uint32_t seen, TimePoint due) override {
    // The steady clock is CLOCK_MONOTONIC, the clock of FUTEX_WAIT_BITSET's absolute deadline.
    if (due == kNever) {
      Futex(word, FUTEX_WAIT_BITSET_PRIVATE, seen, nullptr);
      return;
    }
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    const timespec deadline{static_cast<time_t>(since_epoch / 1'000'000'000),
                            static_cast<long>(since_epoch % 1'000'000'000)};
    Futex(word, FUTEX_WAIT_BITSET_PRIVATE, seen, &deadline);
  }

  void Wake(const std::atomic<std::uint32_t>& word) override { Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr); }
};

}  // namespace

PacerClock& SteadyPacerClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform::host::run
