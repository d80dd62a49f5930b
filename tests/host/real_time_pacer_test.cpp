// The real-time pacer on a clock of the test's own: how it sleeps (one sleep a still stretch,
// none with a deadline for a pause or a wait for a key), and how pausing, keys and interrupting
// reach a sleeping program thread, and the display's work done on that thread between frames.
// When frames are published is the pacing policy's, played through both pacers in
// pacing_test.cpp.

#include "platform/host/run/real_time_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::host::run {
namespace {

using machine::Milliseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A host clock that only moves when told to. A sleep with a deadline ends at once at its due
// time, which the clock then reads; a holding clock, and any sleep without a deadline, ends a
// sleep only when the pacer is woken.
class FakeClock final : public PacerClock {
 public:
  explicit FakeClock(bool holds_sleeps = false) : holds_sleeps_(holds_sleeps) {}

  TimePoint Now() override { return kStart + nanoseconds(elapsed_ns_.load()); }
  void SleepUntil(const std::atomic<std::uint32_t>& word, std::uint32_t seen, TimePoint due) override {
    if (word.load() != seen) return;
    sleeps_.push_back(due == kNever ? nanoseconds::max() : due - kStart);
    sleepers_.fetch_add(1);
    if (holds_sleeps_ || due == kNever) {
      std::unique_lock lock(mutex_);
      woken_.wait(lock, [&] { return word.load() != seen; });
      return;
    }
    if (due > Now()) elapsed_ns_.store((due - kStart).count());
  }
  void Wake(const std::atomic<std::uint32_t>&) override {
    std::lock_guard lock(mutex_);
    woken_.notify_all();
  }

  void Advance(nanoseconds by) { elapsed_ns_.fetch_add(by.count()); }
  // Where each sleep was to end, from the clock's start (max for none). Read it on the
  // sleeping thread or after it ended.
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
  std::mutex mutex_;
  std::condition_variable woken_;
};

using Sleeps = std::vector<nanoseconds>;

TEST(RealTimePacer, APausedProgramWaitsAtItsNextFrameAndResumesWithoutMakingUpThePause) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  pacer.SetPaused(true);
  std::atomic<bool> published{false};
  std::thread program([&] {
    pacer.BeforePublish(Milliseconds(20), {});
    published = true;
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(published);
  clock.Advance(milliseconds(200));  // shorter than a lag the pacer would give up on by itself
  pacer.SetPaused(false);
  program.join();
  // The pause is one sleep without a deadline.
  EXPECT_EQ(clock.sleeps(), Sleeps{nanoseconds::max()});
  pacer.BeforePublish(Milliseconds(40), {});  // due 20 ms after the frame that resumed
  EXPECT_EQ(clock.sleeps(), (Sleeps{nanoseconds::max(), milliseconds(220)}));
}

TEST(RealTimePacer, PausingWakesASleepingProgramThatThenWaitsForResume) {
  FakeClock clock(/*holds_sleeps=*/true);
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  std::atomic<bool> published{false};
  std::thread program([&] {
    pacer.BeforePublish(Milliseconds(20), {});
    published = true;
  });
  clock.WaitForSleepers(1);
  pacer.SetPaused(true);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(published);
  pacer.SetPaused(false);
  program.join();
  EXPECT_EQ(clock.sleeps(), (Sleeps{milliseconds(20), nanoseconds::max()}));
}

TEST(RealTimePacer, InterruptWakesASleepingProgramAndEndsAllFurtherWaits) {
  FakeClock clock(/*holds_sleeps=*/true);
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  std::thread program([&] { pacer.BeforePublish(Milliseconds(20), {}); });
  clock.WaitForSleepers(1);
  pacer.Interrupt();
  program.join();
  pacer.SetPaused(true);
  pacer.BeforePublish(Milliseconds(60'000), {});
  EXPECT_EQ(clock.sleeps(), Sleeps{milliseconds(20)});
}

machine::FrameOutlook StillUntil(machine::Dots until) {
  machine::FrameOutlook outlook;
  outlook.still_until = until;
  return outlook;
}

TEST(RealTimePacer, AStillDelayIsSleptThroughAtOnce) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  // A second of frames that change nothing: one sleep to its end, none for the frames in it.
  pacer.BeforePublish(Milliseconds(20), StillUntil(Milliseconds(1000)));
  for (int ms = 40; ms <= 1000; ms += 20) pacer.BeforePublish(Milliseconds(ms), StillUntil(Milliseconds(1000)));
  EXPECT_EQ(clock.sleeps(), Sleeps{milliseconds(1000)});
  // The schedule goes on from there.
  pacer.BeforePublish(Milliseconds(1020), {});
  EXPECT_EQ(clock.sleeps(), (Sleeps{milliseconds(1000), milliseconds(1020)}));
}

TEST(RealTimePacer, TheCursorBlinkEndsAStillStretchWhereTheDisplayDrawsIt) {
  for (const bool shown : {false, true}) {
    FakeClock clock;
    run::RealTimePacer pacer(1.0, clock);
    pacer.SetCursorBlinkShown(shown);
    pacer.BeforePublish(0, {});
    machine::FrameOutlook outlook = StillUntil(Milliseconds(1000));
    outlook.cursor_blink_flip = Milliseconds(120);
    pacer.BeforePublish(Milliseconds(20), outlook);
    EXPECT_EQ(clock.sleeps(), Sleeps{shown ? milliseconds(120) : milliseconds(1000)}) << shown;
  }
}

struct KeyWait {
  std::atomic<std::uint32_t> presses{0};
  machine::FrameOutlook Outlook() {
    machine::FrameOutlook outlook;
    outlook.still_until = machine::FrameOutlook::kForever;
    outlook.ends_at_key = true;
    outlook.key_presses = &presses;
    outlook.key_presses_seen = presses.load();
    return outlook;
  }
};

TEST(RealTimePacer, AWaitForAKeySleepsUntilOneIsPressedAndVirtualTimeStandsStillMeanwhile) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  KeyWait wait;
  std::thread program([&] { pacer.BeforePublish(Milliseconds(20), wait.Outlook()); });
  clock.WaitForSleepers(1);
  clock.Advance(seconds(30));  // the viewer reads the page
  wait.presses.fetch_add(1);
  pacer.WakeForKey();
  program.join();
  ASSERT_EQ(clock.sleeps().size(), 1u);
  EXPECT_EQ(clock.sleeps()[0], nanoseconds::max()) << "one sleep with no deadline";
  // The next frame is due a frame after the key, not 30 s before it.
  pacer.BeforePublish(Milliseconds(40), {});
  EXPECT_EQ(clock.sleeps().back(), seconds(30) + milliseconds(20));
}

TEST(RealTimePacer, AnInterruptEndsTheWaitForAKey) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  KeyWait wait;
  std::thread program([&] { pacer.BeforePublish(Milliseconds(20), wait.Outlook()); });
  clock.WaitForSleepers(1);
  pacer.Interrupt();
  program.join();
}

TEST(RealTimePacer, AKeyDuringAStillDelayDoesNotCutItShort) {
  FakeClock clock(/*holds_sleeps=*/true);
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  std::atomic<bool> published{false};
  std::thread program([&] {
    pacer.BeforePublish(Milliseconds(20), StillUntil(Milliseconds(500)));
    published = true;
  });
  clock.WaitForSleepers(1);
  pacer.WakeForKey();
  clock.WaitForSleepers(2);  // asleep again, to the same end
  EXPECT_FALSE(published);
  clock.Advance(milliseconds(500));
  pacer.WakeForKey();
  program.join();
  EXPECT_EQ(clock.sleeps(), (Sleeps{milliseconds(500), milliseconds(500)}));
}

// A display's work: counts its turns and may want the next one at a time of its own.
class CountedWork final : public ProgramThreadWork {
 public:
  explicit CountedWork(TimePoint next = kNotUntilAsked) : next_(next) {}
  TimePoint DoWork() override {
    done_.fetch_add(1);
    return std::exchange(next_, kNotUntilAsked);
  }
  int done() const { return done_.load(); }

 private:
  std::atomic<int> done_{0};
  TimePoint next_;
};

TEST(RealTimePacer, TheWorkIsDoneBeforeEverySleepAndOnlyThen) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  CountedWork work;
  pacer.SetWork(&work);
  pacer.BeforePublish(0, {});  // no sleep: the schedule is set
  EXPECT_EQ(work.done(), 0);
  pacer.BeforePublish(Milliseconds(20), {});
  pacer.BeforePublish(Milliseconds(40), StillUntil(Milliseconds(1000)));
  EXPECT_EQ(work.done(), 2);
  clock.Advance(seconds(2));
  pacer.BeforePublish(Milliseconds(1020), {});  // late: no sleep, no work
  EXPECT_EQ(work.done(), 2);
  pacer.SetWork(nullptr);
  pacer.BeforePublish(Milliseconds(1040), {});
  EXPECT_EQ(work.done(), 2);
}

// A frame held back to keep a display's rate is due before the program thread would wake.
TEST(RealTimePacer, ASleepEndsWhereTheWorkIsDueAgainAndGoesOnToItsEnd) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  CountedWork work(clock.Now() + milliseconds(5));
  pacer.SetWork(&work);
  pacer.BeforePublish(Milliseconds(20), StillUntil(Milliseconds(1000)));
  EXPECT_EQ(clock.sleeps(), (Sleeps{milliseconds(5), milliseconds(1000)}));
  EXPECT_EQ(work.done(), 2);
}

TEST(RealTimePacer, AskedForWorkASleepingProgramThreadDoesItAtOnceAndSleepsOn) {
  struct Case {
    const char* what;
    bool paused;
    machine::FrameOutlook outlook;
  };
  KeyWait key_wait;
  for (const Case& c : {Case{"in a wait for a key", false, key_wait.Outlook()},
                        Case{"in a still delay", false, StillUntil(Milliseconds(500))}, Case{"paused", true, {}}}) {
    SCOPED_TRACE(c.what);
    FakeClock clock(/*holds_sleeps=*/true);
    run::RealTimePacer pacer(1.0, clock);
    pacer.BeforePublish(0, {});
    CountedWork work;
    pacer.SetWork(&work);
    if (c.paused) pacer.SetPaused(true);
    std::atomic<bool> published{false};
    std::thread program([&] {
      pacer.BeforePublish(Milliseconds(20), c.outlook);
      published = true;
    });
    clock.WaitForSleepers(1);
    EXPECT_EQ(work.done(), 1);
    pacer.AskForWork();
    clock.WaitForSleepers(2);  // asleep again
    EXPECT_EQ(work.done(), 2);
    EXPECT_FALSE(published);
    pacer.Interrupt();
    program.join();
  }
}

TEST(RealTimePacer, WorkAskedForWhileTheProgramRunsIsDoneBeforeItsNextFrame) {
  FakeClock clock;
  run::RealTimePacer pacer(1.0, clock);
  pacer.BeforePublish(0, {});
  CountedWork work;
  pacer.SetWork(&work);
  clock.Advance(milliseconds(30));  // behind: the frame goes without a sleep
  pacer.AskForWork();
  pacer.BeforePublish(Milliseconds(20), {});
  EXPECT_EQ(work.done(), 1);
  EXPECT_TRUE(clock.sleeps().empty());
}

}  // namespace
}  // namespace platform::host::run
