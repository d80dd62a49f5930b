#pragma once

// The emulated PC as the program sees it: the clock, the bus every access of the program goes
// through, the events that happen meanwhile, and the host side. Each access costs its fixed
// amount of virtual time and lets the machine do what happens meanwhile on a real PC: frames
// begin and are published, host keys enter the BIOS keyboard buffer while interrupts are
// enabled, a break is noted. The BIOS services in ROM (video_bios.h, keyboard_bios.h) work on
// the card and the data area, one access per call.
//
// The program runs on one thread and alone calls the access operations; host threads use only
// keys(), halt() and the frame sinks they were given (gathered in a HostPort).

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/machine/clock.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/halt_request.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/bios_data_area.h"
#include "platform/machine/pc/input_status_beam.h"
#include "platform/machine/pc/keyboard_bios.h"
#include "platform/machine/pc/vga_card.h"
#include "platform/machine/pc/video_bios.h"
#include "platform/machine/video_timing.h"

namespace platform::machine::pc {

class Machine {
 public:
  explicit Machine(Pacer& pacer);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Set-up, before the program runs. At most kMaxSinks sinks; one more throws std::length_error.
  static constexpr int kMaxSinks = 8;
  void AddFrameSink(FrameSink& sink);
  // A test's watchdog: any access at or after `limit` throws VirtualTimeLimitReached.
  void SetVirtualTimeLimit(Dots limit) {
    time_limit_ = limit;
    NoteAttentionAt();
  }

  // Whether the loops the machine runs itself (the 3DAh waits and the wait for a key) pass over
  // the polls that can read nothing new and meet nothing due, and the four OUTs of a DAC entry
  // go in one (on unless turned off). Off, every access is made one by one: the reference that
  // the shortcuts must agree with, read for read and frame for frame, in tests.
  void SetShortcuts(bool on) { shortcuts_ = on; }

  // --- The program's accesses -------------------------------------------------------------
  // An IN from 3DAh is one poll of the input status, never passed over.
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  // Polls 3DAh until (status & mask) == value, as a program's `in al,dx / test al,mask / jz`
  // loop does, and returns the status of the poll that ended it. Each poll costs and does what
  // In(3DAh) does, but the loop is known: the polls that cannot read a match and meet nothing
  // that falls due (a frame event, a key, the time limit) are passed over, so the loop ends
  // at the same time with the same frames, keys and flip-flop as poll by poll (which it is
  // with the shortcuts off).
  // Inline while nothing falls due at its polls (the bar's band is two of these a scanline),
  // worked out in locals and stored once; from a poll before which something falls due, the
  // wait goes on out of line. (What another thread asks meanwhile, a halt or a key pressed
  // now, is seen at the next access.)
  [[gnu::always_inline]] std::uint8_t WaitInputStatus(std::uint8_t mask, std::uint8_t value) {
    const Dots due = NextDue();
    if (!shortcuts_ || now_ >= due || halt_.pending()) [[unlikely]] {
      return WaitInputStatusWithWork(mask, value);
    }
    InputStatusBeam beam = beam_;
    for (Dots poll = now_;;) {
      const std::uint8_t status = beam.At(poll);
      if ((status & mask) == value) {
        EndInputStatusPolls(beam, poll + kPortReadCost);
        return status;
      }
      const Dots next = FirstPollAfter(poll, NextPossibleMatch(beam, mask, value), kPortReadCost);
      if (next >= due) [[unlikely]] {
        EndInputStatusPolls(beam, poll + kPortReadCost);
        return WaitInputStatusWithWork(mask, value);
      }
      poll = next;
    }
  }
  // A program's counted loop around two such waits, `mov cx,count / @@l: (until (status & mask)
  // == 0) / (until it == mask) / loop @@l`: WaitInputStatus(mask, 0) and then
  // WaitInputStatus(mask, mask), `count` times over (none for 0). Counting the ends of displayed
  // scanlines, the rest of the count goes in one step from a displayed line where nothing falls
  // due on the way.
  void WaitInputStatusRises(std::uint8_t mask, std::uint16_t count);
  // One DAC entry written as a program writes it: `index` to 3C8h, then red, green and blue to
  // 3C9h, four OUTs one after another.
  // Inline where nothing falls due before the last of them and the beam is still on the
  // scanline of the last status refresh (a band's write in the blanking after the wait for it).
  [[gnu::always_inline]] void WriteDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                                            std::uint8_t blue) {
    const Dots blue_time = now_ + kLastDacOut;
    const Dots into_line = blue_time - beam_.line_start;
    if (shortcuts_ && into_line < kDotsPerScanline && !FallsDue(blue_time)) [[likely]] {
      key_wait_ = KeyWait::kNone;
      card_.WriteDacEntryOnScanline(index, red, green, blue, static_cast<int>(beam_.scanline),
                                    static_cast<int>(into_line));
      Advance(kLastDacOut + kPortWriteCost);
      return;
    }
    WriteDacEntryWithWork(index, red, green, blue);
  }
  // A block copy into text memory at B800:offset, byte by byte in ascending order.
  void WriteTextMemory(std::size_t offset, const std::uint8_t* bytes, std::size_t count);
  void SetInterruptFlag(bool enabled);

  // BIOS data area words and bytes, as a program reads and writes memory at 0040:xxxx.
  std::uint16_t ReadBiosWord(std::uint16_t offset);
  void WriteBiosWord(std::uint16_t offset, std::uint16_t value);

  // The speaker: one short beep (counted in the published frames).
  void Beep();
  // Busy waiting: the clock advances by `duration` (keys and frames keep happening meanwhile).
  void Spend(Dots duration);

  // Ctrl-Break was pressed since the last call (the BIOS break handler's flag); clears it.
  [[nodiscard]] bool TakeBreak();

  // The BIOS services the program calls (INT 10h, INT 16h).
  VideoBios& video_bios() { return video_bios_; }
  KeyboardBios& keyboard_bios() { return keyboard_bios_; }

  // --- For the BIOS services -------------------------------------------------------------
  // One service call: everything due up to now happens, `service` works on the card and the
  // data area, then the call's `cost` passes. Returns what `service` returns.
  template <typename Service>
  auto Call(Dots cost, Service service) {
    BeginAccess();
    if constexpr (std::is_void_v<decltype(service())>) {
      service();
      Advance(cost);
    } else {
      const auto result = service();
      Advance(cost);
      return result;
    }
  }
  // One key test (INT 16h AH=01h): whether a keystroke waits in the buffer; none is taken.
  bool KeyTest();
  // Key tests one after another until one finds a keystroke: the wait inside INT 16h AH=00h,
  // and a program's `@@w: mov ah,1 / int 16h / jz @@w`. Only a key ends it, so the tests that
  // find nothing and meet nothing due are passed over, as in WaitInputStatus.
  void WaitForKeystroke();

  // --- Host side ---------------------------------------------------------------------------
  KeyController& keys() { return keys_; }
  // Ends the program at its next access with the requested exit code. Any thread.
  HaltRequest& halt() { return halt_; }
  // After the program has ended, on its thread: publishes the screen as it stands, so that the
  // display shows what the program left in text memory (its last page may be newer than the
  // last frame).
  void PublishFinalScreen();
  // Host time went by outside the machine (a child program ran).
  void Reanchor() { pacer_.Reanchor(now_); }
  // Between runs, on the program's thread: the PC as at power-on (card, data area, clock,
  // frames, beeps, the interrupt flag), to run the program again from its start. The host side
  // stays: pacer, sinks, key controller (its keys are the caller's to clear), halt line, time
  // limit and shortcuts. Every member of the emulated state is put back here.
  void Restart();

  // Read-only views for tests and tools; not accesses.
  Dots now() const { return now_; }
  std::uint64_t frames_published() const { return frames_published_; }
  VgaCard& card() { return card_; }
  BiosDataArea& bios_data_area() { return bda_; }
  KeyboardBuffer& keyboard_buffer() { return keyboard_; }
  std::uint32_t beep_count() const { return beep_count_; }

 private:
  // Before every access: everything due. Any access but one that changes nothing may change
  // the screen: the program no longer only waits for a key, and the frames published first
  // must not be taken for still.
  void BeginAccess(bool changes_nothing = false) {
    if (!changes_nothing) key_wait_ = KeyWait::kNone;
    CatchUp();
  }
  // Whether a halt, the time limit, a frame event or a key (interrupts enabled) is due at `time`.
  [[gnu::always_inline]] bool FallsDue(Dots time) const {
    return time >= attention_at_ || halt_.pending() || (interrupts_enabled_ && keys_.MaybeDue(time));
  }
  // The first time at which a frame event, the time limit or a key (interrupts enabled) falls due.
  [[gnu::always_inline]] Dots NextDue() const {
    return interrupts_enabled_ ? std::min(attention_at_, keys_.EarliestDue()) : attention_at_;
  }
  // Everything due at now happens.
  void CatchUp() {
    if (FallsDue(now_)) CatchUpWithWork();
  }
  // What CatchUp does: a halt or the time limit ends the program, frames begin and are published,
  // due keys enter, and Pause holds the program there.
  [[gnu::noinline]] void CatchUpWithWork();
  void DoWhatIsDue();
  // Pause (a host key): the keyboard interrupt sets the flag in the data area and loops until
  // the next key, which ends it and is not stored. The program is held where it was; the
  // clock, the frames and the keys go on.
  void SetPaused(bool paused);
  void HoldWhilePaused();
  // The blue OUT of a DAC entry comes this long after the index OUT.
  static constexpr Dots kLastDacOut = 3 * kPortWriteCost;
  [[gnu::noinline]] void WriteDacEntryWithWork(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                                               std::uint8_t blue);
  // The last `count` rounds of a count of displayed scanlines' ends at once (false, with nothing
  // done, where that is not sure to be what the rounds one by one do).
  bool CountScanlineEnds(std::uint16_t count);
  // One poll of 3DAh at now: what falls due, then the read. Every read of 3DAh is one of these,
  // or one of the polls of a wait that is known to meet nothing due.
  [[gnu::always_inline]] std::uint8_t PollInputStatus() {
    key_wait_ = KeyWait::kNone;
    CatchUp();
    const std::uint8_t status = beam_.At(now_);
    EndInputStatusPolls(beam_, now_ + kPortReadCost);
    return status;
  }
  // What polls of 3DAh leave, the last of them ending at `end`, where nothing fell due at them:
  // the beam as they saw it, the program no longer only waiting for a key, the attribute
  // flip-flop back to "address", the clock past them.
  [[gnu::always_inline]] void EndInputStatusPolls(const InputStatusBeam& beam, Dots end) {
    beam_ = beam;
    key_wait_ = KeyWait::kNone;
    card_.attribute_controller().ResetFlipFlop();
    Advance(end - now_);
  }
  // WaitInputStatus poll by poll, each poll with what falls due at it; with the shortcuts on,
  // from one possible match to the next.
  [[gnu::noinline]] std::uint8_t WaitInputStatusWithWork(std::uint8_t mask, std::uint8_t value);
  // The first time after a poll that read no match at which a poll can read one. Outside the
  // retrace the status reads 0 or display disabled, so that is when the status changes, or for
  // a loop that only a retrace can end, when the next retrace begins.
  static Dots NextPossibleMatch(const InputStatusBeam& beam, std::uint8_t mask, std::uint8_t value) {
    const bool ends_outside_retrace = (0 & mask) == value || (kStatusDisplayDisabled & mask) == value;
    return ends_outside_retrace ? beam.until : NextVerticalRetraceStart(beam.until);
  }
  // The first poll after `poll`, of polls `cost` apart, that comes at or after `time`, which is
  // after `poll` and within a frame of it (32 bits are enough, and quicker to divide).
  static Dots FirstPollAfter(Dots poll, Dots time, Dots cost) {
    const auto polls = (static_cast<std::uint32_t>(time - poll) + static_cast<std::uint32_t>(cost) - 1) /
                       static_cast<std::uint32_t>(cost);
    return poll + Dots{polls} * cost;
  }
  static constexpr Dots kNever = ~Dots{0};
  // Passes over the polls of a loop, `cost` apart from now on, that come before `time`, or
  // before the next frame event, time limit or key due if that is sooner: the clock moves to
  // the first poll at or after it. For polls that would read what the poll before read and do
  // nothing else.
  [[gnu::always_inline]] void SkipPollsBefore(Dots time, Dots cost) {
    const Dots stop = std::min(time, NextDue());
    if (stop > now_) Advance(FirstPollAfter(now_, stop, cost) - now_);
  }
  void NoteAttentionAt() { attention_at_ = std::min(next_event_, time_limit_); }
  // The one place the clock moves. What falls due meanwhile happens at the next access.
  void Advance(Dots duration) { now_ += duration; }
  void DeliverKeys();
  void RunEventsUpTo(Dots time);
  Dots NextEventTime() const;
  void Publish(const Frame& frame);
  // What can be said, at its publication, of the frames after `frame`.
  FrameOutlook OutlookAfter(const Frame& frame, Dots publish_time) const;

  Pacer& pacer_;
  VgaCard card_;
  BiosDataArea bda_;
  KeyboardBuffer keyboard_{bda_};
  KeyController keys_;
  std::array<FrameSink*, kMaxSinks> sinks_{};
  int sink_count_ = 0;

  Dots now_ = 0;
  Dots time_limit_ = ~Dots{0};
  Dots next_event_ = 0;                 // NextEventTime(), kept up to date
  std::uint64_t next_frame_ = 0;        // the next frame whose scanline 0 is still to come
  std::uint64_t frames_published_ = 0;  // frames whose display end has passed
  Dots attention_at_ = 0;               // the earlier of next_event_ and time_limit_
  bool interrupts_enabled_ = true;
  bool paused_ = false;  // held in the keyboard interrupt by Pause
  bool break_pressed_ = false;
  std::uint32_t beep_count_ = 0;
  HaltRequest halt_;

  InputStatusBeam beam_;  // as the last poll of 3DAh saw it
  bool shortcuts_ = true;

  // Whether the program only waits for a key: its last key test found nothing (kTested), and
  // so did the one before, with only writes that changed nothing in between (kWaiting).
  enum class KeyWait : int { kNone, kTested, kWaiting };
  KeyWait key_wait_ = KeyWait::kNone;
  // The end of the busy wait in progress (Spend), or 0.
  Dots spending_until_ = 0;

  VideoBios video_bios_{*this};
  KeyboardBios keyboard_bios_{*this};
};

}  // namespace platform::machine::pc
