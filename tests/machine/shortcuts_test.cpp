// The machine's shortcuts (a wait run from one possible match to the next, a count of scanline
// ends in one step, a wait for a key from one thing due to the next, a DAC entry's four OUTs in
// one) are its own business: any sequence of accesses reads the same values at the same times
// and publishes the same frames with them on as with every access made one by one, Pause and
// all.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/frame_recorder.h"

namespace platform::machine::pc {
namespace {

using harness::FrameRecorder;
using harness::RecordedFrame;

// One access or host action of a sequence.
struct Step {
  enum class Kind {
    kRead,          // In(3DAh), `count` times
    kWait,          // WaitInputStatus(mask, value)
    kRises,         // WaitInputStatusRises(mask, count)
    kKeyTest,       // the BIOS key test, `count` times
    kReadKey,       // the BIOS key read: waits for a keystroke
    kDacEntry,      // WriteDacEntry(index, value, value / 2, 63 - value)
    kDacOuts,       // `count` OUTs of the DAC entry sequence one by one: 3C8h, then 3C9h
    kAttributeOut,  // OUT 3C0h: an address or a data byte, as the flip-flop has it
    kText,          // a cell written, `value` 0 for one that changes nothing
    kBiosWord,      // the keyboard buffer's head word read
    kSpend,         // busy waiting for `count` dots
    kMask,          // CLI
    kUnmask,        // STI
    kBeep,
    kPress,  // a host key due `count` dots from now (Ctrl-Break for a `value` of 1, Pause for 2)
    kHalt,   // the host asks for a halt before the next access
  };
  Kind kind;
  std::uint8_t mask = 0;
  std::uint8_t value = 0;
  std::uint32_t count = 1;
};

std::string Describe(const Step& step) {
  static const char* const kNames[] = {"read",     "wait",          "rises", "key test",  "read key", "dac entry",
                                       "dac outs", "attribute out", "text",  "bios word", "spend",    "mask",
                                       "unmask",   "beep",          "press", "halt"};
  std::ostringstream out;
  out << kNames[static_cast<int>(step.kind)] << " mask " << int{step.mask} << " value " << int{step.value} << " count "
      << step.count;
  return out.str();
}

// What a sequence's run shows: after each step the value it read, the clock, the frames
// published and the keystrokes waiting; the outlook and clock at each publication; the frames;
// and how the run ended.
struct Trace {
  struct AfterStep {
    int read = -1;
    Dots now = 0;
    std::uint64_t frames = 0;
    int keys_waiting = 0;
    bool operator==(const AfterStep&) const = default;
  };
  struct Publication {
    Dots clock = 0;
    Dots time = 0;
    Dots still_until = 0;
    bool ends_at_key = false;
    std::uint32_t key_presses_seen = 0;
    Dots cursor_blink_flip = 0;
    bool operator==(const Publication&) const = default;
  };
  std::vector<AfterStep> steps;
  std::vector<Publication> publications;
  std::vector<RecordedFrame> frames;
  enum class End { kCompleted, kTimeLimit, kHalt } end = End::kCompleted;
  Dots end_time = 0;
};

// Notes each publication and can halt the machine at one, as a host does.
class NotingPacer final : public Pacer {
 public:
  void BeforePublish(Dots time, const FrameOutlook& outlook) override {
    publications.push_back({machine->now(), time, outlook.still_until, outlook.ends_at_key, outlook.key_presses_seen,
                            outlook.cursor_blink_flip});
    if (halt_at_frame != 0 && publications.size() == halt_at_frame) machine->halt().Request(3);
  }
  void Reanchor(Dots) override {}
  Machine* machine = nullptr;
  std::size_t halt_at_frame = 0;  // 1 for the first publication; 0 for none
  std::vector<Trace::Publication> publications;
};

struct Sequence {
  std::vector<Step> steps;
  std::optional<Dots> time_limit;
  std::size_t halt_at_frame = 0;
};

int Apply(Machine& pc, const Step& step) {
  int read = -1;
  switch (step.kind) {
    case Step::Kind::kRead:
      read = 0;
      for (std::uint32_t i = 0; i < step.count; ++i) read = read * 16 + pc.In(kInputStatusPort);
      break;
    case Step::Kind::kWait: read = pc.WaitInputStatus(step.mask, step.value); break;
    case Step::Kind::kRises: pc.WaitInputStatusRises(step.mask, static_cast<std::uint16_t>(step.count)); break;
    case Step::Kind::kKeyTest:
      read = 0;
      for (std::uint32_t i = 0; i < step.count; ++i) read = read * 2 + (pc.keyboard_bios().KeyAvailable() ? 1 : 0);
      break;
    case Step::Kind::kReadKey: read = pc.keyboard_bios().ReadKey(); break;
    case Step::Kind::kDacEntry:
      pc.WriteDacEntry(step.mask, step.value, static_cast<std::uint8_t>(step.value / 2),
                       static_cast<std::uint8_t>(63 - step.value));
      break;
    case Step::Kind::kDacOuts:
      pc.Out(kDacWriteAddressPort, step.mask);
      for (std::uint32_t i = 1; i < step.count; ++i) pc.Out(kDacDataPort, static_cast<std::uint8_t>(step.value + i));
      break;
    case Step::Kind::kAttributeOut: pc.Out(kAttributeAddressDataPort, step.value); break;
    case Step::Kind::kText: {
      const std::uint8_t cell[2] = {step.value, 0x07};
      pc.WriteTextMemory(2 * step.mask, cell, 2);
      break;
    }
    case Step::Kind::kBiosWord: read = pc.ReadBiosWord(kBdaKeyboardHead); break;
    case Step::Kind::kSpend: pc.Spend(step.count); break;
    case Step::Kind::kMask: pc.SetInterruptFlag(false); break;
    case Step::Kind::kUnmask: pc.SetInterruptFlag(true); break;
    case Step::Kind::kBeep: pc.Beep(); break;
    case Step::Kind::kPress:
      if (step.value == 1) {
        pc.keys().PressBreak(pc.now() + step.count);
      } else if (step.value == 2) {
        pc.keys().PressPause(pc.now() + step.count);
      } else {
        pc.keys().Press(KeystrokeForCharacter(step.value), pc.now() + step.count);
      }
      break;
    case Step::Kind::kHalt: pc.halt().Request(4); break;
  }
  return read;
}

Trace RunSequence(const Sequence& sequence, bool shortcuts) {
  NotingPacer pacer;
  Machine pc(pacer);
  pacer.machine = &pc;
  pacer.halt_at_frame = sequence.halt_at_frame;
  FrameRecorder recorder;
  pc.AddFrameSink(recorder);
  pc.SetShortcuts(shortcuts);
  if (sequence.time_limit) pc.SetVirtualTimeLimit(*sequence.time_limit);
  Trace trace;
  try {
    for (const Step& step : sequence.steps) {
      const int read = Apply(pc, step);
      trace.steps.push_back({read, pc.now(), pc.frames_published(), pc.keyboard_buffer().Count()});
    }
  } catch (const VirtualTimeLimitReached&) {
    trace.end = Trace::End::kTimeLimit;
  } catch (const ProgramTerminated&) {
    trace.end = Trace::End::kHalt;
  }
  trace.end_time = pc.now();
  trace.publications = pacer.publications;
  trace.frames = recorder.frames();
  return trace;
}

bool SameFrame(const RecordedFrame& a, const RecordedFrame& b) {
  return a.number == b.number && a.start_time == b.start_time && a.text == b.text && a.attributes == b.attributes &&
         a.pel_mask == b.pel_mask && a.dac == b.dac && a.dac_changes == b.dac_changes &&
         a.dac_changes_overflowed == b.dac_changes_overflowed && a.cursor_cell == b.cursor_cell &&
         a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end && a.cursor_enabled == b.cursor_enabled &&
         a.cursor_blink_on == b.cursor_blink_on && a.attribute_blink_on == b.attribute_blink_on &&
         a.beep_count == b.beep_count && a.program_ended == b.program_ended && a.unchanged == b.unchanged;
}

// Where the run with the shortcuts differs from the one without them first, or "".
std::string FirstDifference(const Sequence& sequence, const Trace& fast, const Trace& reference) {
  std::ostringstream out;
  for (std::size_t i = 0; i < std::max(fast.steps.size(), reference.steps.size()); ++i) {
    if (i >= fast.steps.size() || i >= reference.steps.size() || !(fast.steps[i] == reference.steps[i])) {
      out << "step " << i << " (" << Describe(sequence.steps[i]) << "): ";
      if (i < fast.steps.size() && i < reference.steps.size()) {
        const Trace::AfterStep& f = fast.steps[i];
        const Trace::AfterStep& r = reference.steps[i];
        out << "read " << f.read << " vs " << r.read << ", clock " << f.now << " vs " << r.now << ", frames "
            << f.frames << " vs " << r.frames << ", keys " << f.keys_waiting << " vs " << r.keys_waiting;
      } else {
        out << "one run ended here, at " << fast.end_time << " vs " << reference.end_time;
      }
      return out.str();
    }
  }
  if (fast.end != reference.end || fast.end_time != reference.end_time) {
    out << "the end: " << static_cast<int>(fast.end) << " at " << fast.end_time << " vs "
        << static_cast<int>(reference.end) << " at " << reference.end_time;
    return out.str();
  }
  for (std::size_t i = 0; i < std::max(fast.publications.size(), reference.publications.size()); ++i) {
    if (i >= fast.publications.size() || i >= reference.publications.size() ||
        !(fast.publications[i] == reference.publications[i])) {
      out << "publication " << i;
      if (i < fast.publications.size() && i < reference.publications.size()) {
        out << ": clock " << fast.publications[i].clock << " vs " << reference.publications[i].clock << ", still until "
            << fast.publications[i].still_until << " vs " << reference.publications[i].still_until;
      }
      return out.str();
    }
  }
  if (fast.frames.size() != reference.frames.size()) return "the number of frames";
  for (std::size_t i = 0; i < fast.frames.size(); ++i) {
    if (!SameFrame(fast.frames[i], reference.frames[i])) return "frame " + std::to_string(i);
  }
  return "";
}

std::string Listing(const Sequence& sequence) {
  std::ostringstream out;
  if (sequence.time_limit) out << "limit " << *sequence.time_limit << "; ";
  if (sequence.halt_at_frame != 0) out << "halt at publication " << sequence.halt_at_frame << "; ";
  for (const Step& step : sequence.steps) out << Describe(step) << "; ";
  return out.str();
}

using Kind = Step::Kind;

// Call patterns that the program does not use but another caller might, each against what it
// reads, poll by poll.
TEST(MachineShortcuts, CallPatternsReadAndTimeAsAccessByAccess) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int last_read;  // poll by poll
    Dots end_time;
    std::uint64_t frames;
  };
  const Case cases[] = {
      // The wait ends on the first poll of the blanking, at 728; the reads after it come
      // within the same blanking (720-899).
      {"three reads after a wait for the blanking",
       {{Kind::kWait, kStatusDisplayDisabled, kStatusDisplayDisabled}, {Kind::kRead, 0, 0, 3}},
       0x111,
       840,
       0},
      {"three key tests with a key due in 500 ms",
       {{Kind::kPress, 0, 'k', static_cast<std::uint32_t>(Milliseconds(500))}, {Kind::kKeyTest, 0, 0, 3}},
       0,
       3 * kKeyTestCost,
       0},
      // Polls in a row of one source that a wait's own polls came before.
      {"a read after two waits for the display",
       {{Kind::kWait, kStatusDisplayDisabled, 0}, {Kind::kWait, kStatusDisplayDisabled, 0}, {Kind::kRead}},
       0,
       3 * kPortReadCost,
       0},
      {"key tests after a key read",
       {{Kind::kPress, 0, 'a', 0},
        {Kind::kPress, 0, 'b', static_cast<std::uint32_t>(Milliseconds(300))},
        {Kind::kReadKey},
        {Kind::kKeyTest, 0, 0, 4}},
       0,
       6 * kKeyTestCost,  // the read's key test and its read, then four tests
       0},
  };
  for (const Case& c : cases) {
    const Sequence sequence{c.steps, std::nullopt, 0};
    const Trace fast = RunSequence(sequence, true);
    const Trace reference = RunSequence(sequence, false);
    ASSERT_FALSE(reference.steps.empty()) << c.what;
    EXPECT_EQ(reference.steps.back().read, c.last_read) << c.what;
    EXPECT_EQ(reference.end_time, c.end_time) << c.what;
    EXPECT_EQ(reference.steps.back().frames, c.frames) << c.what;
    EXPECT_EQ(FirstDifference(sequence, fast, reference), "") << c.what;
  }
}

// A small generator of its own, so that a seed names the same sequence with every library.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % n);
  }

 private:
  std::uint64_t state_;
};

Sequence RandomSequence(std::uint64_t seed) {
  Draw draw(seed);
  struct WaitFor {
    std::uint8_t mask, value;
  };
  constexpr WaitFor kWaits[] = {
      {kStatusVerticalRetrace, kStatusVerticalRetrace},
      {kStatusVerticalRetrace, 0},
      {kStatusDisplayDisabled, kStatusDisplayDisabled},
      {kStatusDisplayDisabled, 0},
      {kStatusDisplayDisabled | kStatusVerticalRetrace, kStatusDisplayDisabled | kStatusVerticalRetrace},
      {kStatusDisplayDisabled | kStatusVerticalRetrace, kStatusDisplayDisabled},
  };
  Sequence sequence;
  // Some runs end at a time limit or a halt at a publication, somewhere in their first frames;
  // the others have a watchdog's limit beyond their steps (but for a key read that no key ends).
  sequence.time_limit = draw.Below(3) == 0 ? kDotsPerFrame / 2 + draw.Below(20 * kDotsPerFrame) : 200 * kDotsPerFrame;
  if (draw.Below(5) == 0) sequence.halt_at_frame = 1 + draw.Below(15);
  const std::uint32_t length = 10 + draw.Below(50);
  for (std::uint32_t i = 0; i < length; ++i) {
    Step step{static_cast<Kind>(draw.Below(static_cast<std::uint32_t>(Kind::kHalt) + 1))};
    switch (step.kind) {
      case Kind::kRead:
      case Kind::kKeyTest: step.count = 1 + draw.Below(4); break;
      case Kind::kWait: {
        const WaitFor wait = kWaits[draw.Below(std::size(kWaits))];
        step.mask = wait.mask;
        step.value = wait.value;
        break;
      }
      case Kind::kRises:
        // Scanline ends across frames, or a few retraces.
        step.mask = draw.Below(4) == 0 ? kStatusVerticalRetrace : kStatusDisplayDisabled;
        step.count = step.mask == kStatusVerticalRetrace ? draw.Below(3) : draw.Below(900);
        break;
      case Kind::kReadKey:
        // A key read waits for a key that may never come: only with one pressed already.
        if (draw.Below(4) != 0) sequence.steps.push_back({Kind::kPress, 0, 'r', draw.Below(3 * kDotsPerFrame)});
        break;
      case Kind::kDacEntry:
      case Kind::kDacOuts:
        step.mask = static_cast<std::uint8_t>(draw.Below(4));
        step.value = static_cast<std::uint8_t>(draw.Below(64));
        step.count = 1 + draw.Below(4);
        break;
      case Kind::kAttributeOut:
        // A palette register's index with the display left on, or a value for it.
        step.value = static_cast<std::uint8_t>(draw.Below(2) == 0 ? 0x20 | draw.Below(16) : draw.Below(64));
        break;
      case Kind::kText:
        step.mask = static_cast<std::uint8_t>(draw.Below(4));
        step.value = static_cast<std::uint8_t>(draw.Below(3) == 0 ? 0 : 'A' + draw.Below(26));
        break;
      case Kind::kSpend: step.count = 1 + draw.Below(draw.Below(2) == 0 ? 2000 : 2 * kDotsPerFrame); break;
      case Kind::kPress:
        step.value = static_cast<std::uint8_t>(draw.Below(6) == 0 ? 1 + draw.Below(2) : 'a' + draw.Below(26));
        step.count = draw.Below(4) == 0 ? 0 : draw.Below(3 * kDotsPerFrame);
        break;
      case Kind::kHalt:
        if (draw.Below(8) != 0) step.kind = Kind::kBeep;  // a halt ends the run: fewer of them
        break;
      default: break;
    }
    sequence.steps.push_back(step);
  }
  return sequence;
}

TEST(MachineShortcuts, RandomSequencesReadTimeAndPublishAsAccessByAccess) {
  constexpr std::uint64_t kFirstSeed = 1;
  constexpr int kSequences = 400;
  int halted = 0;
  int limited = 0;
  int completed = 0;
  for (std::uint64_t seed = kFirstSeed; seed < kFirstSeed + kSequences; ++seed) {
    const Sequence sequence = RandomSequence(seed);
    const Trace fast = RunSequence(sequence, true);
    const Trace reference = RunSequence(sequence, false);
    const std::string difference = FirstDifference(sequence, fast, reference);
    ASSERT_EQ(difference, "") << "seed " << seed << ": " << Listing(sequence);
    halted += reference.end == Trace::End::kHalt ? 1 : 0;
    limited += reference.end == Trace::End::kTimeLimit ? 1 : 0;
    completed += reference.end == Trace::End::kCompleted ? 1 : 0;
  }
  // Every ending was tried.
  EXPECT_GT(halted, 10);
  EXPECT_GT(limited, 10);
  EXPECT_GT(completed, 10);
}

}  // namespace
}  // namespace platform::machine::pc
