#include "platform/machine/pc/machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/video_timing.h"

namespace platform::machine::pc {

namespace {

constexpr std::uint8_t kBreakFlagBit = 0x80;

}  // namespace

Machine::Machine(Pacer& pacer) : pacer_(pacer) {}

void Machine::AddFrameSink(FrameSink& sink) {
  // A sink left out would be a recording or screenshot that silently never happens.
  if (sink_count_ == kMaxSinks) throw std::length_error("more frame sinks than the machine holds");
  sinks_[static_cast<std::size_t>(sink_count_++)] = &sink;
}

// Frame n begins (its displayed scanline 0) at n frames and is published at its vertical
// display end, 400 scanlines later.
Dots Machine::NextEventTime() const {
  if (next_frame_ == frames_published_) return next_frame_ * kDotsPerFrame;
  return frames_published_ * kDotsPerFrame + kPublishOffsetInFrame;
}

void Machine::Publish(const Frame& frame) {
  for (int i = 0; i < sink_count_; ++i) sinks_[static_cast<std::size_t>(i)]->OnFrame(frame);
  ++frames_published_;
}

namespace {

Dots PublishTimeOf(std::uint64_t frame) { return frame * kDotsPerFrame + kPublishOffsetInFrame; }

// The first frame after `frame` whose number is a multiple of `period`.
std::uint64_t NextMultiple(std::uint64_t frame, std::uint64_t period) { return (frame / period + 1) * period; }

}  // namespace

FrameOutlook Machine::OutlookAfter(const Frame& frame, Dots publish_time) const {
  FrameOutlook outlook;
  if (frame.cursor_enabled) {
    outlook.cursor_blink_flip = PublishTimeOf(NextMultiple(frame.number, kCursorBlinkPeriodFrames / 2));
  }
  if (!frame.unchanged) return outlook;
  Dots until = 0;
  if (paused_ || (key_wait_ == KeyWait::kWaiting && interrupts_enabled_)) {
    // Held by Pause, or a loop that only tests for a key: only a key changes anything.
    until = FrameOutlook::kForever;
    outlook.ends_at_key = true;
  } else if (spending_until_ > publish_time) {
    until = spending_until_;  // no access before its end
  }
  if (until <= publish_time) return outlook;
  // Read before the queue: a key pressed after this shows in the count.
  outlook.key_presses = &keys_.presses();
  outlook.key_presses_seen = keys_.presses().load(std::memory_order_seq_cst);
  if (interrupts_enabled_) until = std::min(until, keys_.EarliestDue());
  until = std::min(until, time_limit_);
  if (SomethingBlinks(frame)) {
    until = std::min(until, PublishTimeOf(NextMultiple(frame.number, kAttributeBlinkPeriodFrames / 2)));
  }
  outlook.still_until = until;
  return outlook;
}

void Machine::RunEventsUpTo(Dots time) {
  for (Dots event = NextEventTime(); event <= time; event = NextEventTime()) {
    if (next_frame_ == frames_published_) {
      card_.BeginFrame(next_frame_, event);
      ++next_frame_;
    } else {
      const Frame& frame = card_.FinishFrame(beep_count_);
      pacer_.BeforePublish(event, OutlookAfter(frame, event));
      Publish(frame);
      if (halt_.code() != HaltRequest::kNone) break;
    }
  }
  next_event_ = NextEventTime();
  NoteAttentionAt();
}

void Machine::Restart() {
  card_ = VgaCard();
  bda_.Reset();
  now_ = 0;
  next_event_ = 0;
  next_frame_ = 0;
  frames_published_ = 0;
  NoteAttentionAt();
  interrupts_enabled_ = true;
  break_pressed_ = false;
  beep_count_ = 0;
  beam_ = InputStatusBeam();
  key_wait_ = KeyWait::kNone;
  spending_until_ = 0;
}

void Machine::PublishFinalScreen() {
  if (next_frame_ == frames_published_) {
    card_.BeginFrame(next_frame_, now_);
    ++next_frame_;
  }
  Publish(card_.FinishFrame(beep_count_, true));
  next_event_ = NextEventTime();
  NoteAttentionAt();
}

std::uint8_t Machine::WaitInputStatusWithWork(std::uint8_t mask, std::uint8_t value) {
  for (;;) {
    const std::uint8_t status = PollInputStatus();
    if ((status & mask) == value) return status;
    if (shortcuts_) SkipPollsBefore(NextPossibleMatch(beam_, mask, value), kPortReadCost);
  }
}

void Machine::WaitInputStatusRises(std::uint8_t mask, std::uint16_t count) {
  for (; count > 0; --count) {
    if (shortcuts_ && mask == kStatusDisplayDisabled && CountScanlineEnds(count)) return;
    WaitInputStatus(mask, 0);
    WaitInputStatus(mask, mask);
  }
}

bool Machine::CountScanlineEnds(std::uint16_t count) {
  const Dots now = now_;
  // The status read last holds now, and nothing is due yet.
  if (now >= beam_.until || FallsDue(now)) return false;
  // From a displayed line or the blanking after one, each round ends with the next line's
  // display end: its wait for the display lands on the first poll of that line and the wait for
  // the blanking on the first poll at or after its end (every status lasts longer than a poll).
  // So the count ends at the first poll at or after the display end of the line `count` rounds
  // on (of this one, on the display), if that is a displayed line.
  const Dots last = beam_.scanline + count - (beam_.status == 0 ? 1 : 0);
  if (last >= kDisplayedScanlines) return false;
  const Dots display_end = beam_.line_start + (last - beam_.scanline) * kDotsPerScanline + kDisplayedDotsPerScanline;
  const Dots landing = FirstPollAfter(now, display_end, kPortReadCost);
  // Nothing falls due at any of the polls up to the landing's either: on to it.
  if (FallsDue(landing)) return false;
  Advance(landing - now);
  PollInputStatus();
  return true;
}

bool Machine::KeyTest() {
  CatchUp();
  const bool found = !keyboard_.Empty();
  Advance(kKeyTestCost);
  key_wait_ = found ? KeyWait::kNone : key_wait_ == KeyWait::kNone ? KeyWait::kTested : KeyWait::kWaiting;
  return found;
}

void Machine::WaitForKeystroke() {
  while (!KeyTest()) {
    // What a test finds changes only when a key enters (the program takes none meanwhile). Once
    // two tests in a row have found nothing, the program only waits for a key, and every test
    // up to the next thing due finds nothing and changes nothing.
    if (shortcuts_ && key_wait_ == KeyWait::kWaiting) SkipPollsBefore(kNever, kKeyTestCost);
  }
}

void Machine::DeliverKeys() {
  HostKey key;
  while (keys_.MaybeDue(now_) && keys_.TakeDue(now_, key)) {
    if (paused_) {
      // The key after Pause ends it and is not stored; Ctrl-Break breaks as well.
      SetPaused(false);
      if (!key.is_break) continue;
    }
    if (key.is_pause) {
      SetPaused(true);
    } else if (key.is_break) {
      // The keyboard interrupt on Ctrl-Break, as the PC BIOS has it: the buffer is emptied, the
      // data area's break bit set, INT 1Bh called (the program's handler notes a pending break),
      // and then a 0000h keystroke stored, which is what a program waiting for a key sees.
      keyboard_.Clear();
      bda_.set_byte(kBdaBreakFlag, static_cast<std::uint8_t>(bda_.byte(kBdaBreakFlag) | kBreakFlagBit));
      break_pressed_ = true;
      static_cast<void>(keyboard_.Put(kKeyBreak));  // there is room: the buffer was just emptied
    } else if (!keyboard_.Put(key.keystroke)) {
      ++beep_count_;  // the BIOS beeps at a full buffer and drops the key
    }
  }
}

void Machine::SetPaused(bool paused) {
  paused_ = paused;
  const std::uint8_t flags = bda_.byte(kBdaShiftFlags2);
  bda_.set_byte(kBdaShiftFlags2,
                static_cast<std::uint8_t>(paused ? flags | kShiftFlags2Pause : flags & ~kShiftFlags2Pause));
}

void Machine::HoldWhilePaused() {
  const Dots held_from = now_;
  while (paused_) {
    // The clock runs on (frames begin and are published) to whatever falls due next, and keys
    // enter: interrupts are enabled in the handler's loop.
    const Dots next = NextDue();
    if (next > now_) Advance(next - now_);
    DoWhatIsDue();
  }
  // A busy wait the program was in counts on where it stopped.
  if (spending_until_ != 0) spending_until_ += now_ - held_from;
}

void Machine::DoWhatIsDue() {
  const int halt = halt_.code();
  if (halt != HaltRequest::kNone) throw ProgramTerminated{halt};
  if (now_ >= time_limit_) throw VirtualTimeLimitReached{};
  RunEventsUpTo(now_);
  const int halt_after_frames = halt_.code();
  if (halt_after_frames != HaltRequest::kNone) throw ProgramTerminated{halt_after_frames};
  if (interrupts_enabled_) DeliverKeys();
}

void Machine::CatchUpWithWork() {
  DoWhatIsDue();
  HoldWhilePaused();
}

void Machine::Spend(Dots duration) {
  BeginAccess();
  spending_until_ = now_ + duration;
  // Its end moves on by a pause on the way.
  while (now_ < spending_until_) {
    // After an access every event and due key up to now has happened, so each step moves on.
    Dots step = std::min(spending_until_, next_event_);
    if (interrupts_enabled_) step = std::min(step, std::max(keys_.EarliestDue(), now_ + 1));
    step = std::min(step, std::max(time_limit_, now_ + 1));
    Advance(step - now_);
    BeginAccess();
  }
  spending_until_ = 0;
}

std::uint8_t Machine::In(std::uint16_t port) {
  if (port == kInputStatusPort) return PollInputStatus();
  BeginAccess();
  const std::uint8_t value = card_.In(port);
  Advance(kPortReadCost);
  return value;
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  BeginAccess();
  card_.Out(port, value, now_);
  Advance(kPortWriteCost);
}

void Machine::WriteDacEntryWithWork(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  BeginAccess();
  // The four OUTs in one go when nothing can happen between them (no frame event, key or time
  // limit at their times); otherwise one by one.
  if (!shortcuts_ || FallsDue(now_ + kLastDacOut)) {
    card_.Out(kDacWriteAddressPort, index, now_);
    Advance(kPortWriteCost);
    Out(kDacDataPort, red);
    Out(kDacDataPort, green);
    Out(kDacDataPort, blue);
    return;
  }
  card_.WriteDacEntry(index, red, green, blue, now_ + kLastDacOut);
  Advance(kLastDacOut + kPortWriteCost);
}

void Machine::WriteTextMemory(std::size_t offset, const std::uint8_t* bytes, std::size_t count) {
  // Nothing else happens during the copy: it goes in blocks up to the end of text memory. A copy
  // of what is there already (a page shown again before each key test) changes nothing.
  auto& memory = card_.text_memory();
  bool changes = false;
  for (std::size_t done = 0; done < count && !changes;) {
    const std::size_t at = (offset + done) % kTextMemoryBytes;
    const std::size_t block = std::min(count - done, kTextMemoryBytes - at);
    changes = std::memcmp(memory.data() + at, bytes + done, block) != 0;
    done += block;
  }
  BeginAccess(!changes);
  for (std::size_t done = 0; done < count && changes;) {
    const std::size_t at = (offset + done) % kTextMemoryBytes;
    const std::size_t block = std::min(count - done, kTextMemoryBytes - at);
    std::memmove(memory.data() + at, bytes + done, block);
    done += block;
  }
  Advance(kTextMemoryByteCost * count);
}

void Machine::SetInterruptFlag(bool enabled) {
  BeginAccess();
  interrupts_enabled_ = enabled;
  // Keys held back while interrupts were masked enter right after STI, in order.
  if (enabled) {
    DeliverKeys();
    HoldWhilePaused();
  }
  Advance(kInterruptFlagCost);
}

std::uint16_t Machine::ReadBiosWord(std::uint16_t offset) {
  BeginAccess();
  const std::uint16_t value = bda_.word(offset);
  Advance(kTextMemoryByteCost * 2);
  return value;
}

void Machine::WriteBiosWord(std::uint16_t offset, std::uint16_t value) {
  BeginAccess();
  bda_.set_word(offset, value);
  Advance(kTextMemoryByteCost * 2);
}

void Machine::Beep() {
  BeginAccess();
  ++beep_count_;
  Advance(kBiosCallCost);
}

// A flag in the program's own memory: no access, no time.
bool Machine::TakeBreak() {
  const bool pressed = break_pressed_;
  break_pressed_ = false;
  return pressed;
}

}  // namespace platform::machine::pc
