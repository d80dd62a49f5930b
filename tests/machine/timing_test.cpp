// The virtual clock as a program polling the input status register sees it.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/beam.h"
#include "tests/harness/frame_recorder.h"

namespace platform::machine::pc {
namespace {

using harness::InputStatusAt;
using harness::NextInputStatusChange;

constexpr Dots kLine = kDotsPerScanline;

TEST(InputStatus, FollowsTheBeam) {
  struct Case {
    int scanline;
    int dot;
    std::uint8_t status;
  };
  const Case cases[] = {
      {0, 0, 0},      {0, 719, 0},      {0, 720, 0x01}, {0, 899, 0x01},   {399, 719, 0},  {399, 720, 0x01},
      {400, 0, 0x01}, {411, 899, 0x01}, {412, 0, 0x09}, {413, 899, 0x09}, {414, 0, 0x01}, {448, 899, 0x01},
  };
  for (const Case& c : cases) {
    const Dots time = kDotsPerFrame * 3 + static_cast<Dots>(c.scanline) * kLine + static_cast<Dots>(c.dot);
    EXPECT_EQ(InputStatusAt(time), c.status) << "scanline " << c.scanline << " dot " << c.dot;
  }
  // 70.087 Hz frames of 31.469 kHz lines.
  EXPECT_EQ(kDotClockHz / kDotsPerFrame, 70u);
  EXPECT_EQ(kDotClockHz / kLine, 31468u);
}

TEST(InputStatus, NextChangeIsTheFirstDotWithAnotherValue) {
  // Every dot of two frames, against a dot-by-dot search.
  for (Dots time = kDotsPerFrame - 3 * kLine; time < 3 * kDotsPerFrame; time += 7) {
    Dots expected = time + 1;
    while (InputStatusAt(expected) == InputStatusAt(time)) ++expected;
    ASSERT_EQ(NextInputStatusChange(time), expected) << "at " << time;
  }
}

// Reference: reads one after another at their fixed cost, no shortcuts.
Dots ReferenceFirstReadWith(Dots start, std::uint8_t mask, bool set) {
  Dots t = start;
  for (;;) {
    const bool is_set = (InputStatusAt(t) & mask) != 0;
    t += kPortReadCost;
    if (is_set == set) return t;
  }
}

TEST(InputStatus, PollingLoopsEndAtTheSameTimesAsReadByRead) {
  FreeRunningPacer pacer;
  const Dots starts[] = {0, 17, kLine * 135 + 700, kLine * 411 + 880, kDotsPerFrame - 5, kDotsPerFrame * 2 + 12345};
  for (const Dots start : starts) {
    Machine pc(pacer);
    pc.Spend(start);
    ASSERT_EQ(pc.now(), start);
    // Wait for the retrace, then for its end, then count 5 horizontal blankings.
    while (!(pc.In(kInputStatusPort) & kStatusVerticalRetrace)) {
    }
    Dots expected = ReferenceFirstReadWith(start, kStatusVerticalRetrace, true);
    EXPECT_EQ(pc.now(), expected) << start;
    while (pc.In(kInputStatusPort) & kStatusVerticalRetrace) {
    }
    expected = ReferenceFirstReadWith(expected, kStatusVerticalRetrace, false);
    EXPECT_EQ(pc.now(), expected) << start;
    for (int i = 0; i < 5; ++i) {
      while (pc.In(kInputStatusPort) & kStatusDisplayDisabled) {
      }
      while (!(pc.In(kInputStatusPort) & kStatusDisplayDisabled)) {
      }
      expected = ReferenceFirstReadWith(expected, kStatusDisplayDisabled, false);
      expected = ReferenceFirstReadWith(expected, kStatusDisplayDisabled, true);
    }
    EXPECT_EQ(pc.now(), expected) << start;
    // A loop that waits for the blanking that the last one already saw ends at its first read;
    // the loop after it, waiting for the blanking to end, ends where read by read would.
    EXPECT_TRUE(pc.In(kInputStatusPort) & kStatusDisplayDisabled);
    expected += kPortReadCost;
    EXPECT_EQ(pc.now(), expected) << start;
    while (pc.In(kInputStatusPort) & kStatusDisplayDisabled) {
    }
    expected = ReferenceFirstReadWith(expected, kStatusDisplayDisabled, false);
    EXPECT_EQ(pc.now(), expected) << start;
  }
}

TEST(InputStatus, NextRetraceStartIsTheFirstDotOfARetraceAtOrAfter) {
  // Every dot of two frames, against the retrace starts found dot by dot.
  std::vector<Dots> starts;
  for (Dots time = kDotsPerFrame - 3 * kLine; time < 4 * kDotsPerFrame; ++time) {
    if ((InputStatusAt(time) & kStatusVerticalRetrace) && !(InputStatusAt(time - 1) & kStatusVerticalRetrace)) {
      starts.push_back(time);
    }
  }
  for (Dots time = kDotsPerFrame - 3 * kLine; time < 3 * kDotsPerFrame; ++time) {
    ASSERT_EQ(NextVerticalRetraceStart(time), *std::lower_bound(starts.begin(), starts.end(), time)) << "at " << time;
  }
}

// Reference: reads one after another at their fixed cost until (status & mask) == value; the
// time after the read that matched.
Dots ReferenceWaitEnd(Dots start, std::uint8_t mask, std::uint8_t value) {
  for (Dots t = start;; t += kPortReadCost) {
    if ((InputStatusAt(t) & mask) == value) return t + kPortReadCost;
  }
}

TEST(InputStatus, WaitsEndWhereReadByReadTheyWould) {
  struct Wait {
    std::uint8_t mask, value;
  };
  const Wait waits[] = {
      {kStatusVerticalRetrace, kStatusVerticalRetrace},  // the retrace begins
      {kStatusVerticalRetrace, 0},                       // it ends
      {kStatusDisplayDisabled, kStatusDisplayDisabled},  // a blanking
      {kStatusDisplayDisabled, 0},                       // a displayed line
      {kStatusDisplayDisabled | kStatusVerticalRetrace, kStatusDisplayDisabled | kStatusVerticalRetrace},
      {kStatusDisplayDisabled | kStatusVerticalRetrace, kStatusDisplayDisabled},  // blanking outside the retrace
  };
  // Around the ends of a line, of the last displayed line, of the retrace, of the frame.
  const Dots starts[] = {0,
                         17,
                         kLine * 135 + 700,
                         kLine * 135 + 890,
                         kLine * 399 + 719,
                         kLine * 399 + 730,
                         kLine * 411 + 880,
                         kLine * 411 + 899,
                         kLine * 412 + 5,
                         kLine * 413 + 890,
                         kDotsPerFrame - 5,
                         kDotsPerFrame * 2 + 12345};
  for (const Wait& wait : waits) {
    for (const Dots start : starts) {
      FreeRunningPacer pacer;
      Machine pc(pacer);
      pc.Spend(start);
      const std::uint8_t status = pc.WaitInputStatus(wait.mask, wait.value);
      const Dots expected = ReferenceWaitEnd(start, wait.mask, wait.value);
      EXPECT_EQ(pc.now(), expected) << "mask " << int{wait.mask} << " value " << int{wait.value} << " from " << start;
      EXPECT_EQ(status, InputStatusAt(expected - kPortReadCost));
    }
  }
}

// What a count of scanline ends leaves, and what shows of it afterwards.
struct CountOutcome {
  Dots begin = 0;                  // the clock as the count began
  Dots end = 0;                    // ... and after it
  int keys_entered = 0;            // in the buffer right after, before any other access
  Dots limit_reached_at = 0;       // the clock where the time limit ended the run, or 0
  Dots halted_at = 0;              // ... where a halt did
  std::vector<Dots> published_at;  // the clock at each frame's publication
  std::uint8_t read_after = 0;     // a loop after it that waits for the blanking once more
  Dots after_band_line = 0;        // the clock after one line of a band that follows
  std::vector<DacChange> changes;  // where the band's write showed
  bool operator==(const CountOutcome&) const = default;
};

// Notes the clock at each publication (a frame event passed over is published late), and can
// halt the machine at a publication as a host does.
class ClockAtPublication final : public Pacer {
 public:
  void BeforePublish(Dots time, const FrameOutlook&) override {
    times.push_back(machine->now());
    if (halt_from != 0 && time >= halt_from) machine->halt().Request(3);
  }
  void Reanchor(Dots) override {}
  Machine* machine = nullptr;
  Dots halt_from = 0;
  std::vector<Dots> times;
};

// What is due inside the count: a key (interrupts enabled or not), the time limit, a halt at a
// publication, a halt asked for before the count begins (by another thread).
enum class Inside { kNothing, kKey, kKeyMasked, kTimeLimit, kHalt, kHaltBefore };

// The count from `start`, right after a read of the status there or after none (the machine
// then knows nothing of the status yet).
CountOutcome CountScanlineEnds(bool shortcuts, Dots start, bool read_first, std::uint16_t count, Inside inside,
                               Dots inside_at) {
  ClockAtPublication pacer;
  Machine pc(pacer);
  pacer.machine = &pc;
  harness::FrameRecorder recorder;
  pc.AddFrameSink(recorder);
  pc.SetShortcuts(shortcuts);
  if (inside == Inside::kKey || inside == Inside::kKeyMasked) pc.keys().Press(kKeyEnter, inside_at);
  if (inside == Inside::kTimeLimit) pc.SetVirtualTimeLimit(inside_at);
  if (inside == Inside::kHalt) pacer.halt_from = inside_at;
  pc.Spend(start);
  if (read_first) pc.In(kInputStatusPort);
  if (inside == Inside::kKeyMasked) pc.SetInterruptFlag(false);
  if (inside == Inside::kHaltBefore) pc.halt().Request(3);
  CountOutcome outcome;
  outcome.begin = pc.now();
  try {
    pc.WaitInputStatusRises(kStatusDisplayDisabled, count);
    outcome.end = pc.now();
    outcome.keys_entered = pc.keyboard_buffer().Count();
    outcome.read_after = pc.In(kInputStatusPort);
    // A band's line: its blanking (already there after a count), the write, the display.
    pc.WaitInputStatus(kStatusDisplayDisabled, kStatusDisplayDisabled);
    pc.WriteDacEntry(0, 63, 0, 0);
    pc.WaitInputStatus(kStatusDisplayDisabled, 0);
    outcome.after_band_line = pc.now();
    pc.SetInterruptFlag(true);
    pc.Spend(kDotsPerFrame * 2);
  } catch (const VirtualTimeLimitReached&) {
    outcome.limit_reached_at = pc.now();
  } catch (const ProgramTerminated&) {
    outcome.halted_at = pc.now();
  }
  outcome.published_at = pacer.times;
  for (const harness::RecordedFrame& frame : recorder.frames()) {
    outcome.changes.insert(outcome.changes.end(), frame.dac_changes.begin(), frame.dac_changes.end());
  }
  return outcome;
}

// A counted loop of waits for the display and then the blanking ends where the waits one by one
// do, with the same frames, keys and time limit on the way, from anywhere in a frame and for
// counts that stay on the displayed lines or run over frame ends.
TEST(InputStatus, CountedScanlineEndsAreTheWaitsOneByOne) {
  const Dots starts[] = {0,
                         17,
                         kLine * 120 + 715,  // the first poll reads the display, the next the blanking
                         kLine * 135 + 700,
                         kLine * 135 + 890,
                         kLine * 398 + 800,  // the next line is the last displayed
                         kLine * 399 + 719,
                         kLine * 399 + 730,
                         kLine * 411 + 880,
                         kLine * 413 + 890,
                         kDotsPerFrame - 5};
  const std::uint16_t counts[] = {0, 1, 2, 135, 270, 399, 400, 1000};
  for (const Dots start : starts) {
    for (const std::uint16_t count : counts) {
      // The waits one by one, read by read, without the machine.
      auto waits_end = [count](Dots from) {
        for (int i = 0; i < count; ++i) {
          from = ReferenceWaitEnd(ReferenceWaitEnd(from, kStatusDisplayDisabled, 0), kStatusDisplayDisabled,
                                  kStatusDisplayDisabled);
        }
        return from;
      };
      const Dots expected = waits_end(start);
      for (const Inside inside : {Inside::kNothing, Inside::kKey, Inside::kKeyMasked, Inside::kTimeLimit, Inside::kHalt,
                                  Inside::kHaltBefore}) {
        for (const bool read_first : {false, true}) {
          // Something due halfway through the count (or just after a count of none).
          const Dots inside_at = start + (expected - start) / 2 + 5;
          const CountOutcome fast = CountScanlineEnds(true, start, read_first, count, inside, inside_at);
          const CountOutcome reference = CountScanlineEnds(false, start, read_first, count, inside, inside_at);
          const std::string where = "from " + std::to_string(start) + (read_first ? " after a read" : "") + ", count " +
                                    std::to_string(count) + ", inside " + std::to_string(static_cast<int>(inside));
          EXPECT_TRUE(fast == reference) << where << ": end " << fast.end << " vs " << reference.end << ", keys "
                                         << fast.keys_entered << " vs " << reference.keys_entered << ", limit at "
                                         << fast.limit_reached_at << " vs " << reference.limit_reached_at
                                         << ", halt at " << fast.halted_at << " vs " << reference.halted_at;
          // And the reference is what it should be.
          if (inside == Inside::kNothing || inside == Inside::kKeyMasked) {
            EXPECT_EQ(reference.end, waits_end(reference.begin)) << where;
          }
          if (inside == Inside::kKey && count > 1) {
            EXPECT_EQ(reference.keys_entered, 1) << where;
          }
          if (inside == Inside::kKeyMasked && count > 1) {
            EXPECT_EQ(reference.keys_entered, 0) << where;
          }
          if (inside == Inside::kHaltBefore) {
            EXPECT_EQ(reference.halted_at, reference.begin) << where;  // at its first poll
          }
          if (inside == Inside::kTimeLimit && count > 1) {
            EXPECT_EQ(reference.end, 0u) << where;
            EXPECT_GE(reference.limit_reached_at, inside_at) << where;
            EXPECT_LT(reference.limit_reached_at, inside_at + kPortReadCost) << where;
          }
        }
      }
    }
  }
}

// Waits back to back for what the last one read end at once, however many; so does the read of
// one polling loop after a wait that waits for it too.
TEST(InputStatus, WaitsForWhatIsReadAlreadyEndAtTheirFirstRead) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.Spend(kLine * 100 + 800);  // in a horizontal blanking
  ASSERT_TRUE(pc.In(kInputStatusPort) & kStatusDisplayDisabled);
  ASSERT_TRUE(pc.In(kInputStatusPort) & kStatusDisplayDisabled);
  pc.WaitInputStatus(kStatusDisplayDisabled, 0);
  pc.WaitInputStatus(kStatusDisplayDisabled, kStatusDisplayDisabled);
  Dots expected = ReferenceWaitEnd(ReferenceWaitEnd(kLine * 100 + 800 + 2 * kPortReadCost, kStatusDisplayDisabled, 0),
                                   kStatusDisplayDisabled, kStatusDisplayDisabled);
  ASSERT_EQ(pc.now(), expected);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pc.WaitInputStatus(kStatusDisplayDisabled, kStatusDisplayDisabled), kStatusDisplayDisabled);
    expected += kPortReadCost;
    EXPECT_EQ(pc.now(), expected);
  }
  pc.WaitInputStatus(kStatusDisplayDisabled, 0);
  pc.WaitInputStatus(kStatusDisplayDisabled, kStatusDisplayDisabled);
  expected = ReferenceWaitEnd(ReferenceWaitEnd(expected, kStatusDisplayDisabled, 0), kStatusDisplayDisabled,
                              kStatusDisplayDisabled);
  EXPECT_EQ(pc.In(kInputStatusPort), kStatusDisplayDisabled);
  EXPECT_EQ(pc.now(), expected + kPortReadCost);
}

// The machine keeps the status it read until it changes and follows the beam from there: after
// waits of any length (a few dots to several frames) a read gives what the beam says.
TEST(InputStatus, ReadsFollowTheBeamAfterWaitsOfAnyLength) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  constexpr Dots kFrame = kDotsPerFrame;
  const Dots waits[] = {1, 27, 150, 700, kLine, kLine * 13 + 5, kFrame - 1, kFrame * 2 + 333, kFrame * 5 + kLine * 7};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245 + 12345;
    pc.Spend(waits[seed % std::size(waits)] + (seed >> 16) % kLine);
    const Dots time = pc.now();
    ASSERT_EQ(pc.In(kInputStatusPort), InputStatusAt(time)) << "at " << time;
    ASSERT_EQ(pc.In(kInputStatusPort), InputStatusAt(time + kPortReadCost)) << "at " << time + kPortReadCost;
  }
}

TEST(Clock, SpendPublishesEveryFrameOnTheWay) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.Spend(Milliseconds(1000));
  EXPECT_EQ(pc.now(), Milliseconds(1000));
  // Frames 0..69 have begun their vertical blanking by 1 s (frame 70's comes at 1.0 s + 0.9 ms).
  EXPECT_EQ(pc.frames_published(), 70u);
}

TEST(Clock, EveryFrameSinkSeesEveryFrameAndOneTooManyIsRefused) {
  struct CountingSink : FrameSink {
    void OnFrame(const Frame&) override { ++frames; }
    int frames = 0;
  };
  FreeRunningPacer pacer;
  Machine pc(pacer);
  std::array<CountingSink, Machine::kMaxSinks + 1> sinks;
  for (int i = 0; i < Machine::kMaxSinks; ++i) pc.AddFrameSink(sinks[static_cast<std::size_t>(i)]);
  EXPECT_THROW(pc.AddFrameSink(sinks.back()), std::length_error);
  pc.Spend(Milliseconds(100));
  for (int i = 0; i < Machine::kMaxSinks; ++i) EXPECT_EQ(sinks[static_cast<std::size_t>(i)].frames, 7) << i;
  EXPECT_EQ(sinks.back().frames, 0);
}

TEST(Clock, HaltAndTimeLimitEndTheProgramAtItsNextAccess) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.SetVirtualTimeLimit(Milliseconds(100));
  EXPECT_THROW(pc.Spend(Milliseconds(200)), VirtualTimeLimitReached);
  EXPECT_EQ(pc.now(), Milliseconds(100));

  Machine other(pacer);
  other.halt().Request(255);
  try {
    other.In(kInputStatusPort);
    FAIL() << "no halt";
  } catch (const ProgramTerminated& end) {
    EXPECT_EQ(end.exit_code, 255);
  }
}

// A pacer that counts and can halt the machine from inside a long wait.
class CountingPacer final : public Pacer {
 public:
  void BeforePublish(Dots time, const FrameOutlook&) override {
    ++published;
    last = time;
    if (halt_after && published == halt_after) machine->halt().Request(3);
  }
  void Reanchor(Dots) override {}
  int published = 0;
  int halt_after = 0;
  Dots last = 0;
  Machine* machine = nullptr;
};

// A halt from the pacer at a frame's publication and the time limit, both inside a wait for the
// retrace: the wait ends at the first of its polls at or after them, as read by read.
TEST(Clock, HaltAndTimeLimitInsideAWaitEndItAtItsNextPoll) {
  const Dots start = kLine * 300 + 13;  // the wait's polls are kPortReadCost apart from here
  auto first_poll_from = [&](Dots time) {
    return start + (time - start + kPortReadCost - 1) / kPortReadCost * kPortReadCost;
  };
  {
    CountingPacer pacer;
    Machine pc(pacer);
    pacer.machine = &pc;
    pacer.halt_after = 1;
    pc.Spend(start);
    EXPECT_THROW(pc.WaitInputStatus(kStatusVerticalRetrace, kStatusVerticalRetrace), ProgramTerminated);
    EXPECT_EQ(pc.now(), first_poll_from(kPublishOffsetInFrame));
  }
  const Dots limit = kLine * 405 + 100;
  for (const bool shortcuts : {true, false}) {
    FreeRunningPacer pacer;
    Machine pc(pacer);
    pc.SetShortcuts(shortcuts);
    pc.SetVirtualTimeLimit(limit);
    pc.Spend(start);
    EXPECT_THROW(pc.WaitInputStatus(kStatusVerticalRetrace, kStatusVerticalRetrace), VirtualTimeLimitReached);
    EXPECT_EQ(pc.now(), first_poll_from(limit)) << shortcuts;
  }
}

// With interrupts enabled a key due inside a wait enters at the wait's first poll at or after
// its time, not at the next access after the wait; the wait still ends where read by read.
TEST(InputStatus, KeysDueInsideAWaitEnterAtItsPolls) {
  const Dots line = kLine * 100;
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.keys().Press(kKeyEnter, line + 800);          // in the blanking of line 100
  pc.keys().Press(kKeyEnter, line + kLine + 300);  // in the display of line 101
  pc.Spend(line + 680);
  // Two reads of the display, then a wait from the blanking to the next line: the key comes
  // in its middle.
  ASSERT_EQ(pc.In(kInputStatusPort), 0);
  ASSERT_EQ(pc.In(kInputStatusPort), 0);
  EXPECT_EQ(pc.WaitInputStatus(kStatusDisplayDisabled, 0), 0);
  Dots expected = ReferenceWaitEnd(line + 680 + 2 * kPortReadCost, kStatusDisplayDisabled, 0);
  EXPECT_EQ(pc.now(), expected);
  EXPECT_EQ(pc.keyboard_buffer().Count(), 1);
  // The loop after it that waits for the display too ends at its first read.
  EXPECT_EQ(pc.In(kInputStatusPort), 0);
  EXPECT_EQ(pc.now(), expected + kPortReadCost);
  EXPECT_EQ(pc.WaitInputStatus(kStatusDisplayDisabled, kStatusDisplayDisabled), kStatusDisplayDisabled);
  EXPECT_EQ(pc.now(), ReferenceWaitEnd(expected + kPortReadCost, kStatusDisplayDisabled, kStatusDisplayDisabled));
  EXPECT_EQ(pc.keyboard_buffer().Count(), 2);
}

TEST(Clock, PacerIsAskedBeforeEachFrameAtItsBlankingTime) {
  CountingPacer pacer;
  Machine pc(pacer);
  pacer.machine = &pc;
  pacer.halt_after = 10;
  EXPECT_THROW(pc.Spend(Milliseconds(60'000)), ProgramTerminated);
  EXPECT_EQ(pacer.published, 10);
  EXPECT_EQ(pacer.last, 9 * kDotsPerFrame + kPublishOffsetInFrame);
}

}  // namespace
}  // namespace platform::machine::pc
