#include "platform/host/pacer_clock.h"

namespace platform::host {
namespace {

class SteadyClock final : public PacerClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  bool SleepUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                  const std::function<bool()>& woken) override {
    return wake.wait_until(lock, due, woken);
  }
};

}  // namespace

PacerClock& SteadyPacerClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform::host
