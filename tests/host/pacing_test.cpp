// The pacing policy through both of its pacers: the real-time pacer that sleeps and the page's
// that yields, each on a clock of the test's own, play the same cases and publish each frame
// at the same host time.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/display/web/web_pacer.h"
#include "platform/host/run/real_time_pacer.h"

namespace platform::host::run {
namespace {

using machine::Dots;
using machine::FrameOutlook;
using machine::Milliseconds;

// What the host does at a host time while the program waits.
struct Event {
  enum class Kind { kKey, kStand, kGoOn } kind;
  double at_ms;
};

// One pacer of a case: the pacer, the clock it waits on, and the host's side.
class Pacing {
 public:
  virtual ~Pacing() = default;
  virtual void BeforePublish(Dots time, const FrameOutlook& outlook) = 0;
  virtual void Reanchor(Dots time) = 0;
  virtual void SetStanding(bool standing) = 0;
  // A key the host passes on to the program.
  virtual void PressKey() = 0;
  virtual double NowMs() const = 0;
  // The program's own work between frames.
  virtual void Work(double ms) = 0;
  void Schedule(std::vector<Event> events) { events_.assign(events.begin(), events.end()); }
  int waits() const { return waits_; }
  std::atomic<std::uint32_t> presses{0};

 protected:
  // The next event due by `until`, taken off the schedule.
  bool TakeEventBy(double until, Event& event) {
    if (events_.empty() || events_.front().at_ms > until) return false;
    event = events_.front();
    events_.pop_front();
    return true;
  }
  void Apply(const Event& event) {
    switch (event.kind) {
      case Event::Kind::kKey:
        presses.fetch_add(1);
        PressKey();
        break;
      case Event::Kind::kStand: SetStanding(true); break;
      case Event::Kind::kGoOn: SetStanding(false); break;
    }
  }
  int waits_ = 0;

 private:
  std::deque<Event> events_;
};

// The real-time pacer on a host clock that moves only while it sleeps (to the sleep's deadline,
// or to the next event before it) or while the program works.
class Sleeping final : public Pacing, PacerClock {
 public:
  explicit Sleeping(double speed) : pacer_(speed, *this) { pacer_.SetCursorBlinkShown(true); }
  void SetFramesBeforeStillWait(int frames) { pacer_.SetFramesBeforeStillWait(frames); }
  void BeforePublish(Dots time, const FrameOutlook& outlook) override { pacer_.BeforePublish(time, outlook); }
  void Reanchor(Dots time) override { pacer_.Reanchor(time); }
  void SetStanding(bool standing) override { pacer_.SetPaused(standing); }
  void PressKey() override { pacer_.WakeForKey(); }
  double NowMs() const override { return static_cast<double>(now_ns_) / 1e6; }
  void Work(double ms) override { now_ns_ += static_cast<std::int64_t>(ms * 1e6); }

  TimePoint Now() override { return TimePoint(std::chrono::nanoseconds(now_ns_)); }
  void SleepUntil(const std::atomic<std::uint32_t>& word, std::uint32_t seen, TimePoint due) override {
    ++waits_;
    const double due_ms =
        due == kNever ? INFINITY : std::chrono::duration<double, std::milli>(due.time_since_epoch()).count();
    Event event;
    while (word.load() == seen) {
      if (!TakeEventBy(due_ms, event)) {
        if (due == kNever) throw std::logic_error("a sleep that nothing ends");
        now_ns_ =
            std::max(now_ns_, static_cast<std::int64_t>(std::chrono::nanoseconds(due.time_since_epoch()).count()));
        return;
      }
      now_ns_ = std::max(now_ns_, static_cast<std::int64_t>(event.at_ms * 1e6));
      Apply(event);
    }
  }
  void Wake(const std::atomic<std::uint32_t>&) override {}

 private:
  std::int64_t now_ns_ = 0;
  RealTimePacer pacer_;
};

// The page's pacer on a page clock that moves only while the program yields (for the time asked,
// or until an event, at which the page wakes the program) or works.
class Yielding final : public Pacing, display::web::PageClock {
 public:
  explicit Yielding(double speed) : pacer_(*this, speed) {}
  void BeforePublish(Dots time, const FrameOutlook& outlook) override { pacer_.BeforePublish(time, outlook); }
  void Reanchor(Dots time) override { pacer_.Reanchor(time); }
  void SetStanding(bool standing) override { pacer_.SetPaused(standing); }
  void PressKey() override {}
  double NowMs() const override { return now_ms_; }
  void Work(double ms) override { now_ms_ += ms; }

  double NowMilliseconds() override { return now_ms_; }
  void Yield(double milliseconds) override {
    if (++waits_ > 100'000) throw std::logic_error("a wait that nothing ends");
    Event event;
    if (TakeEventBy(now_ms_ + milliseconds, event)) {
      now_ms_ = std::max(now_ms_, event.at_ms);
      Apply(event);
      return;
    }
    now_ms_ += milliseconds;
  }

 private:
  double now_ms_ = 0;
  display::web::WebPacer pacer_;
};

// What the program does in a case.
struct Action {
  enum class Kind { kPublish, kWork, kReanchor, kStand } kind;
  double ms = 0;  // the frame's virtual time; the work's host time
  enum class Screen { kMoving, kStill, kKeyWait, kKeyWaitKeyPressed } screen = Screen::kMoving;
  double still_until_ms = 0;
  double cursor_flip_ms = 0;  // 0: no cursor
};

Action Frame(double ms) { return {Action::Kind::kPublish, ms}; }
Action StillFrame(double ms, double until_ms, double cursor_flip_ms = 0) {
  return {Action::Kind::kPublish, ms, Action::Screen::kStill, until_ms, cursor_flip_ms};
}
Action KeyWaitFrame(double ms) { return {Action::Kind::kPublish, ms, Action::Screen::kKeyWait}; }
// A key came after the machine looked at its keys, before the pacer waits.
Action KeyWaitFrameKeyPressed(double ms) { return {Action::Kind::kPublish, ms, Action::Screen::kKeyWaitKeyPressed}; }
Action Work(double ms) { return {Action::Kind::kWork, ms}; }
Action Reanchor(double ms) { return {Action::Kind::kReanchor, ms}; }
Action Stand() { return {Action::Kind::kStand}; }

Dots VirtualTime(double ms) { return Milliseconds(static_cast<std::uint64_t>(ms)); }

// The host times at which the frames are published.
std::vector<double> Play(Pacing& pacing, const std::vector<Action>& actions, const std::vector<Event>& events) {
  pacing.Schedule(events);
  std::vector<double> published;
  for (const Action& action : actions) {
    switch (action.kind) {
      case Action::Kind::kPublish: {
        FrameOutlook outlook;
        if (action.screen == Action::Screen::kStill) outlook.still_until = VirtualTime(action.still_until_ms);
        if (action.screen == Action::Screen::kKeyWait || action.screen == Action::Screen::kKeyWaitKeyPressed) {
          outlook.still_until = FrameOutlook::kForever;
          outlook.ends_at_key = true;
          outlook.key_presses = &pacing.presses;
          outlook.key_presses_seen = pacing.presses.load();
          if (action.screen == Action::Screen::kKeyWaitKeyPressed) {
            pacing.presses.fetch_add(1);
            pacing.PressKey();
          }
        }
        if (action.cursor_flip_ms != 0) outlook.cursor_blink_flip = VirtualTime(action.cursor_flip_ms);
        pacing.BeforePublish(VirtualTime(action.ms), outlook);
        published.push_back(pacing.NowMs());
        break;
      }
      case Action::Kind::kWork: pacing.Work(action.ms); break;
      case Action::Kind::kReanchor: pacing.Reanchor(VirtualTime(action.ms)); break;
      case Action::Kind::kStand: pacing.SetStanding(true); break;
    }
  }
  return published;
}

struct Case {
  const char* what;
  double speed;
  std::vector<Action> actions;
  std::vector<Event> events;
  std::vector<double> published_at_ms;  // host time, from the clock's start
};

std::vector<Case> Cases() {
  using Kind = Event::Kind;
  return {
      // The first frame anchors the schedule; each frame is due at its virtual time from there.
      {"frames are due at their time", 1.0, {Frame(5000), Work(3), Frame(5020), Frame(5040)}, {}, {0, 20, 40}},
      {"at half speed", 0.5, {Frame(5000), Work(3), Frame(5020), Frame(5040)}, {}, {0, 40, 80}},
      // Above speed 1 a frame due within a display frame goes at once.
      {"at twice the speed", 2.0, {Frame(5000), Work(3), Frame(5020), Frame(5040)}, {}, {0, 3, 20}},
      {"a frame already due goes at once", 1.0, {Frame(0), Work(30), Frame(20)}, {}, {0, 30}},
      {"a little late keeps the schedule", 1.0, {Frame(0), Work(120), Frame(20), Frame(220)}, {}, {0, 120, 220}},
      {"far behind starts afresh from the late frame",
       1.0,
       {Frame(0), Work(1020), Frame(20), Frame(220)},
       {},
       {0, 1020, 1220}},
      {"host time outside the machine is not made up",
       1.0,
       {Frame(0), Work(5000), Reanchor(10), Frame(30)},
       {},
       {0, 5020}},
      // Standing (paused, hidden): the next frame waits, and the schedule goes on from the end.
      {"a standing program waits at its next frame and goes on from there",
       1.0,
       {Frame(0), Stand(), Frame(20), Frame(40)},
       {{Kind::kGoOn, 200}},
       {0, 200, 220}},
      // Frames that stay the same: one wait to the end of the delay, none for the frames in it.
      {"a still delay is waited through at once",
       1.0,
       {Frame(0), StillFrame(20, 1000), StillFrame(500, 1000), StillFrame(1000, 1000), Frame(1020)},
       {},
       {0, 1000, 1000, 1000, 1020}},
      {"a key does not cut a still delay short", 1.0, {Frame(0), StillFrame(20, 500)}, {{Kind::kKey, 100}}, {0, 500}},
      {"the cursor's blink ends a still stretch", 1.0, {Frame(0), StillFrame(20, 1000, 120)}, {}, {0, 120}},
      // A wait for a key: until one comes, virtual time standing meanwhile.
      {"a wait for a key ends with the key and time goes on from there",
       1.0,
       {Frame(0), KeyWaitFrame(20), Frame(40)},
       {{Kind::kKey, 30'000}},
       {0, 30'000, 30'020}},
      {"a key pressed before the wait ends it at once",
       1.0,
       {Frame(0), KeyWaitFrameKeyPressed(20), Frame(40)},
       {},
       {0, 0, 20}},
      {"standing during a still wait stands still, and goes on from its end",
       1.0,
       {Frame(0), StillFrame(20, 3000), Frame(34)},
       {{Kind::kStand, 100}, {Kind::kGoOn, 2600}},
       {0, 2600, 2614}},
  };
}

template <typename Adapter>
void PlayEveryCase(const char* adapter) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(adapter) + ": " + c.what);
    Adapter pacing(c.speed);
    EXPECT_EQ(Play(pacing, c.actions, c.events), c.published_at_ms);
  }
}

TEST(Pacing, TheRealTimePacerPublishesEachFrameWhenThePolicySays) { PlayEveryCase<Sleeping>("sleeping"); }
TEST(Pacing, ThePagesPacerPublishesEachFrameWhenThePolicySays) { PlayEveryCase<Yielding>("yielding"); }

// Ten seconds of frames 10 ms apart at 64 times real time: 156 ms of host time, 11 display
// frames; each pacer waits about once a display frame, not once a frame.
TEST(Pacing, AboveSpeedOneBothWaitAboutOnceADisplayFrame) {
  std::vector<Action> frames;
  for (int frame = 0; frame <= 1000; ++frame) frames.push_back(Frame(10 * frame));
  Sleeping sleeping(64);
  Yielding yielding(64);
  for (Pacing* pacing : {static_cast<Pacing*>(&sleeping), static_cast<Pacing*>(&yielding)}) {
    Play(*pacing, frames, {});
    EXPECT_GE(pacing->waits(), 10);
    EXPECT_LE(pacing->waits(), 11);
  }
}

// Behind a filter that shows a screen once it has held still (reduced motion), a wait for a key
// with no cursor to blink must still bring the frames in which the screen settles: the first 8
// after the last moving frame go at their time (about 14 ms apart), only then the wait (without
// them the first frame of the wait is the one published when the key comes).
TEST(Pacing, TheFramesInWhichAScreenSettlesComeBeforeAWaitForAKey) {
  std::vector<Action> frames = {Frame(0)};
  for (int frame = 1; frame <= 9; ++frame) frames.push_back(KeyWaitFrame(14 * frame));
  frames.push_back(Frame(140));
  const std::vector<Event> key = {{Event::Kind::kKey, 30'000}};
  Sleeping settling(1.0);
  settling.SetFramesBeforeStillWait(8);
  EXPECT_EQ(Play(settling, frames, key), (std::vector<double>{0, 14, 28, 42, 56, 70, 84, 98, 112, 30'000, 30'014}));
}

}  // namespace
}  // namespace platform::host::run
