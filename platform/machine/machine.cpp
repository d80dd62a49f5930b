#include "platform/machine/machine.h"

#include <algorithm>

#include "platform/machine/access_costs.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/video_timing.h"

namespace platform::machine {

namespace {

constexpr std::uint8_t kBreakFlagBit = 0x80;

}  // namespace

Machine::Machine(Pacer& pacer) : pacer_(pacer) {}

void Machine::AddFrameSink(FrameSink& sink) {
  if (sink_count_ < kMaxSinks) sinks_[static_cast<std::size_t>(sink_count_++)] = &sink;
}

// Frame n begins (its displayed scanline 0) at n frames and is published at its vertical
// display end, 400 scanlines later.
Dots Machine::NextEventTime() const {
  if (next_frame_ == frames_published_) return next_frame_ * kDotsPerFrame;
  return frames_published_ * kDotsPerFrame + kPublishOffsetInFrame;
}

void Machine::Publish(bool program_ended) {
  const Frame& frame = card_.FinishFrame(beep_count_, program_ended);
  for (int i = 0; i < sink_count_; ++i) sinks_[static_cast<std::size_t>(i)]->OnFrame(frame);
  ++frames_published_;
}

void Machine::RunEventsUpTo(Dots time) {
  for (Dots event = NextEventTime(); event <= time; event = NextEventTime()) {
    if (next_frame_ == frames_published_) {
      card_.BeginFrame(next_frame_, event);
      ++next_frame_;
    } else {
      pacer_.BeforePublish(event);
      Publish(false);
      if (halt_.code() != HaltRequest::kNone) break;
    }
  }
  next_event_ = NextEventTime();
}

void Machine::PublishFinalScreen() {
  if (next_frame_ == frames_published_) {
    card_.BeginFrame(next_frame_, now_);
    ++next_frame_;
  }
  Publish(true);
  next_event_ = NextEventTime();
}

void Machine::DeliverKeys() {
  HostKey key;
  while (keys_.MaybeDue(now_) && keys_.TakeDue(now_, key)) {
    if (key.is_break) {
      // The BIOS Ctrl-Break handler: the data area flag, and the program's break handler notes it.
      bda_.set_byte(kBdaBreakFlag, static_cast<std::uint8_t>(bda_.byte(kBdaBreakFlag) | kBreakFlagBit));
      break_pressed_ = true;
    } else if (!keyboard_.Put(key.keystroke)) {
      ++beep_count_;  // the BIOS beeps at a full buffer and drops the key
    }
  }
}

void Machine::BeginAccessWithWork() {
  const int halt = halt_.code();
  if (halt != HaltRequest::kNone) throw ProgramTerminated{halt};
  if (now_ >= time_limit_) throw VirtualTimeLimitReached{};
  RunEventsUpTo(now_);
  const int halt_after_frames = halt_.code();
  if (halt_after_frames != HaltRequest::kNone) throw ProgramTerminated{halt_after_frames};
  if (interrupts_enabled_) DeliverKeys();
}

void Machine::RunUntil(Dots time) {
  while (now_ < time) {
    // After an access every event and due key up to now has happened, so each step moves on.
    Dots step = std::min(time, next_event_);
    if (interrupts_enabled_) step = std::min(step, std::max(keys_.EarliestDue(), now_ + 1));
    step = std::min(step, std::max(time_limit_, now_ + 1));
    now_ = step;
    BeginAccess();
  }
}

void Machine::Spend(Dots duration) {
  BeginAccess();
  RunUntil(now_ + duration);
}

std::uint8_t Machine::In(std::uint16_t port) {
  if (port != kInputStatusPort) {
    BeginAccess();
    const std::uint8_t value = card_.In(port, now_);
    Advance(kPortReadCost);
    return value;
  }
  const bool after_status_read = last_access_was_status_read_;
  const std::uint8_t previous = last_status_;
  // Only a run of reads of one value shows that the program polls for a change: a loop that
  // ends on the value may come right after one that ended on it (count to the end of a
  // scanline, then wait for the blanking that has already begun), and its read must give the
  // value at once. (A program that counted its reads of an unchanging status, as a timing loop,
  // would count fewer; polling loops wait for a change.)
  const bool polling = after_status_read && status_reads_in_a_row_ >= kReadsBeforeSkipping;
  BeginAccess();
  std::uint8_t status = card_.ReadInputStatus(now_);
  // The program is polling the status and this read gives what the last one gave: every read
  // up to the next change of the status gives the same value and changes nothing else.
  if (polling && status == previous && SkipPolls(NextInputStatusChange(now_), kPortReadCost)) {
    status = card_.ReadInputStatus(now_);
  }
  Advance(kPortReadCost);
  status_reads_in_a_row_ = (after_status_read && status == previous) ? status_reads_in_a_row_ + 1 : 1;
  last_access_was_status_read_ = true;
  last_status_ = status;
  return status;
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  BeginAccess();
  card_.Out(port, value, now_);
  Advance(kPortWriteCost);
}

void Machine::WriteTextMemory(std::size_t offset, const std::uint8_t* bytes, std::size_t count) {
  BeginAccess();
  auto& memory = card_.text_memory();
  for (std::size_t i = 0; i < count; ++i) memory[(offset + i) % kTextMemoryBytes] = bytes[i];
  Advance(kTextMemoryByteCost * count);
}

void Machine::SetInterruptFlag(bool enabled) {
  BeginAccess();
  interrupts_enabled_ = enabled;
  // Keys held back while interrupts were masked enter right after STI, in order.
  if (enabled) DeliverKeys();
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

void Machine::BiosSetMode3() {
  BeginAccess();
  card_.SetMode3();
  bda_.set_byte(kBdaVideoMode, 3);
  bda_.set_word(kBdaScreenColumns, kTextColumns);
  bda_.set_word(kBdaCursorPosition, 0);
  bda_.set_word(kBdaCursorShape, 0x0D0E);
  Advance(kBiosCallCost);
}

std::uint8_t Machine::BiosVideoMode() {
  BeginAccess();
  const std::uint8_t mode = bda_.byte(kBdaVideoMode);
  Advance(kBiosCallCost);
  return mode;
}

std::uint8_t Machine::BiosReadPaletteRegister(std::uint8_t index) {
  BeginAccess();
  const std::uint8_t value = card_.attribute_controller().palette(index);
  Advance(kBiosCallCost);
  return value;
}

DacEntry Machine::BiosReadDacRegister(std::uint8_t index) {
  BeginAccess();
  const DacEntry entry = card_.dac().entry(index);
  Advance(kBiosCallCost);
  return entry;
}

void Machine::BiosSetCursorPosition(int column, int row) {
  BeginAccess();
  bda_.set_byte(kBdaCursorPosition, static_cast<std::uint8_t>(column));
  bda_.set_byte(kBdaCursorPosition + 1, static_cast<std::uint8_t>(row));
  const auto location = static_cast<std::uint16_t>(card_.crtc().start_address() + row * kTextColumns + column);
  card_.crtc().set_cursor_location(location);
  Advance(kBiosCallCost);
}

void Machine::BiosGetCursorPosition(int& column, int& row) {
  BeginAccess();
  column = bda_.byte(kBdaCursorPosition);
  row = bda_.byte(kBdaCursorPosition + 1);
  Advance(kBiosCallCost);
}

std::uint16_t Machine::BiosReadCharacterAndAttribute() {
  BeginAccess();
  const std::size_t cell =
      static_cast<std::size_t>(bda_.byte(kBdaCursorPosition + 1) * kTextColumns + bda_.byte(kBdaCursorPosition));
  const auto& memory = card_.text_memory();
  const auto value = static_cast<std::uint16_t>(memory[cell * 2 + 1] << 8 | memory[cell * 2]);
  Advance(kBiosCallCost);
  return value;
}

void Machine::BiosScrollUp(std::uint8_t blank_attribute) {
  BeginAccess();
  auto& memory = card_.text_memory();
  constexpr std::size_t kRowBytes = kTextColumns * 2;
  std::copy(memory.begin() + kRowBytes, memory.begin() + kTextPageBytes, memory.begin());
  for (std::size_t i = kTextPageBytes - kRowBytes; i < kTextPageBytes; i += 2) {
    memory[i] = 0x20;
    memory[i + 1] = blank_attribute;
  }
  Advance(kBiosCallCost + kTextMemoryByteCost * kTextPageBytes);
}

bool Machine::BiosKeyAvailable(std::uint16_t* keystroke) {
  // As with the status register, only a run of empty tests shows a loop waiting for a key; a
  // single test that finds nothing must find nothing.
  const bool after_empty_test = last_access_was_empty_key_test_;
  const bool polling = after_empty_test && empty_key_tests_in_a_row_ >= kReadsBeforeSkipping;
  BeginAccess();
  // Key tests in a row that find nothing: only a key or a frame event can change that.
  if (polling && keyboard_.Empty()) SkipPolls(next_event_, kKeyTestCost);
  const bool available = !keyboard_.Empty();
  if (available && keystroke) *keystroke = keyboard_.Peek();
  Advance(kKeyTestCost);
  empty_key_tests_in_a_row_ = available ? 0 : (after_empty_test ? empty_key_tests_in_a_row_ + 1 : 1);
  last_access_was_empty_key_test_ = !available;
  return available;
}

std::uint16_t Machine::BiosReadKey() {
  while (!BiosKeyAvailable()) {
  }
  BeginAccess();
  const std::uint16_t keystroke = keyboard_.Take();
  Advance(kKeyTestCost);
  return keystroke;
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

}  // namespace platform::machine
