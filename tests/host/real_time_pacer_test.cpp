// The real-time pacer on a clock of the test's own: when the program thread sleeps, when the
// schedule starts afresh, and how pausing and interrupting reach a sleeping program thread.

#include "platform/host/real_time_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::host {
namespace {

using machine::Milliseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A host clock that only moves when told to. A sleep ends at once at its due time, which the
// clock then reads; a holding clock ends a sleep only when the pacer is woken.
class FakeClock final : public PacerClock {
 public:
  explicit FakeClock(bool holds_sleeps = false) : holds_sleeps_(holds_sleeps) {}

  TimePoint Now() override { return kStart + nanoseconds(elapsed_ns_.load()); }
  bool SleepUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                  const std::function<bool()>& woken) override {
    if (woken()) return true;
    sleeps_.push_back(due - kStart);
    sleepers_.fetch_add(1);
    if (holds_sleeps_) {
      wake.wait(lock, woken);
      return true;
    }
    if (due > Now()) elapsed_ns_.store((due - kStart).count());
    return woken();
  }

  void Advance(nanoseconds by) { elapsed_ns_.fetch_add(by.count()); }
  nanoseconds elapsed() const { return nanoseconds(elapsed_ns_.load()); }
  // Where each sleep was to end, from the clock's start. Read it on the sleeping thread or after it ended.
  const std::vector<nanoseconds>& sleeps() const { return sleeps_; }
  void WaitForSleepers(int count) const {
    while (sleepers_.load() < count) std::this_thread::yield();
  }

 private:
  static constexpr TimePoint kStart = TimePoint(seconds(1000));
  const bool holds_sleeps_;
  std::atomic<std::int64_t> elapsed_ns_{0};
  std::atomic<int> sleepers_{0};
  std::vector<nanoseconds> sleeps_;
};

using Sleeps = std::vector<nanoseconds>;

TEST(RealTimePacer, SleepsUntilEachFrameIsDueAtItsSpeed) {
  struct Case {
    double speed;
    Sleeps expected;  // for frames 20 and 40 ms after the first
  };
  for (const Case& c :
       {Case{1.0, {milliseconds(20), milliseconds(40)}}, Case{2.0, {milliseconds(10), milliseconds(20)}},
        Case{0.5, {milliseconds(40), milliseconds(80)}}}) {
    SCOPED_TRACE(c.speed);
    FakeClock clock;
    RealTimePacer pacer(c.speed, clock);
    pacer.BeforePublish(Milliseconds(5000));  // the first frame only sets the schedule
    EXPECT_TRUE(clock.sleeps().empty());
    clock.Advance(milliseconds(3));  // the program's own work between frames
    pacer.BeforePublish(Milliseconds(5020));
    pacer.BeforePublish(Milliseconds(5040));
    EXPECT_EQ(clock.sleeps(), c.expected);
  }
}

TEST(RealTimePacer, AFrameAlreadyDueGoesOnWithoutSleeping) {
  FakeClock clock;
  RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0);
  clock.Advance(milliseconds(30));
  pacer.BeforePublish(Milliseconds(20));
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(RealTimePacer, CatchesUpALittleLatenessButStartsAfreshWhenFarBehind) {
  struct Case {
    const char* what;
    milliseconds late;
    milliseconds next_frame_wakes_at;  // the frame 200 ms of virtual time later
  };
  for (const Case& c : {Case{"a little late keeps the schedule", milliseconds(100), milliseconds(220)},
                        Case{"far behind starts from the late frame", milliseconds(1000), milliseconds(1220)}}) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    RealTimePacer pacer(1.0, clock);
    pacer.BeforePublish(0);
    clock.Advance(milliseconds(20) + c.late);
    pacer.BeforePublish(Milliseconds(20));
    EXPECT_TRUE(clock.sleeps().empty());
    pacer.BeforePublish(Milliseconds(220));
    EXPECT_EQ(clock.sleeps(), Sleeps{c.next_frame_wakes_at});
  }
}

TEST(RealTimePacer, HostTimeOutsideTheMachineIsNotMadeUp) {
  FakeClock clock;
  RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0);
  clock.Advance(seconds(5));  // a child program ran
  pacer.Reanchor(Milliseconds(10));
  pacer.BeforePublish(Milliseconds(30));
  EXPECT_EQ(clock.sleeps(), Sleeps{seconds(5) + milliseconds(20)});
}

TEST(RealTimePacer, APausedProgramWaitsAtItsNextFrameAndResumesWithoutMakingUpThePause) {
  FakeClock clock;
  RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0);
  pacer.SetPaused(true);
  std::atomic<bool> published{false};
  std::thread program([&] {
    pacer.BeforePublish(Milliseconds(20));
    published = true;
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(published);
  clock.Advance(milliseconds(200));  // shorter than a lag the pacer would give up on by itself
  pacer.SetPaused(false);
  program.join();
  EXPECT_TRUE(clock.sleeps().empty());
  pacer.BeforePublish(Milliseconds(40));  // due 20 ms after the frame that resumed
  EXPECT_EQ(clock.sleeps(), Sleeps{milliseconds(220)});
}

TEST(RealTimePacer, PausingWakesASleepingProgramThatThenWaitsForResume) {
  FakeClock clock(/*holds_sleeps=*/true);
  RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0);
  std::atomic<bool> published{false};
  std::thread program([&] {
    pacer.BeforePublish(Milliseconds(20));
    published = true;
  });
  clock.WaitForSleepers(1);
  pacer.SetPaused(true);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(published);
  pacer.SetPaused(false);
  program.join();
  EXPECT_EQ(clock.sleeps(), Sleeps{milliseconds(20)});
}

TEST(RealTimePacer, InterruptWakesASleepingProgramAndEndsAllFurtherWaits) {
  FakeClock clock(/*holds_sleeps=*/true);
  RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0);
  std::thread program([&] { pacer.BeforePublish(Milliseconds(20)); });
  clock.WaitForSleepers(1);
  pacer.Interrupt();
  program.join();
  pacer.SetPaused(true);
  pacer.BeforePublish(Milliseconds(60'000));
  EXPECT_EQ(clock.sleeps(), Sleeps{milliseconds(20)});
}

}  // namespace
}  // namespace platform::host
