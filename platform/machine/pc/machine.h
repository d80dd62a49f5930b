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
#include "platform/machine/pc/keyboard_bios.h"
#include "platform/machine/pc/poll_run.h"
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

  // Whether polls in a row skip to the first that can read something new, and the four OUTs of
  // a DAC entry go in one (on unless turned off). Off, every access is made one by one: the
  // reference that the shortcuts must agree with, frame for frame, in tests.
  void SetShortcuts(bool on) {
    shortcuts_ = on;
    NoteQuietUntil();
  }

  // --- The program's accesses -------------------------------------------------------------
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  // IN from 3DAh, the port a program polls for a retrace or a blanking: In(3DAh), with the
  // common cases inline (a polling loop spends its time here), where nothing falls due before
  // the poll that reads: the status is the one read last, or a poll run skips to its change.
  [[gnu::always_inline]] std::uint8_t ReadInputStatus() {
    if (now_ < quiet_until_ && !halt_.pending() && !(interrupts_enabled_ && keys_.MaybeDue(now_))) [[likely]] {
      constexpr PollRun::Source kSource = PollRun::Source::kInputStatus;
      if (!poll_run_.Continues(kSource, status_)) {
        poll_run_.Start(kSource, status_);
      } else if (!poll_run_.LongEnough()) {
        poll_run_.Lengthen();
      } else {
        // Every poll up to the change reads the same: on to the first that reads the new status.
        const Dots landing = now_ + (status_until_ - now_ + kPortReadCost - 1) / kPortReadCost * kPortReadCost;
        if (landing >= attention_at_ || (interrupts_enabled_ && keys_.MaybeDue(landing))) return PollInputStatus();
        now_ = landing;
        RefreshInputStatus();
        poll_run_.Record(kSource, status_);
      }
      key_wait_ = KeyWait::kNone;
      card_.attribute_controller().ResetFlipFlop();
      Advance(kPortReadCost);
      return status_;
    }
    return PollInputStatus();
  }
  // Polls 3DAh until (status & mask) == value, as a program's `in al,dx / test al,mask / jz`
  // loop does, and returns the status of the poll that ended it. Each poll costs and does what
  // In(3DAh) does, but the loop is known: the polls that cannot read a match and meet nothing
  // that falls due (a frame event, a key, the time limit) are passed over, so the loop ends
  // at the same time with the same frames, keys and flip-flop as poll by poll (which it is
  // with the shortcuts off).
  // Inline for the common case: nothing falls due, and the loop ends at its first poll or at
  // the first after the status read there changes.
  [[gnu::always_inline]] std::uint8_t WaitInputStatus(std::uint8_t mask, std::uint8_t value) {
    // Worked out in locals and stored once: a byte store through `this` would make the compiler
    // load every field again.
    const Dots now = now_;
    if (now < quiet_until_ && !halt_.pending() && !(interrupts_enabled_ && keys_.MaybeDue(now))) [[likely]] {
      constexpr PollRun::Source kSource = PollRun::Source::kInputStatus;
      const std::uint8_t first = status_;
      if ((first & mask) == value) {
        now_ = now + kPortReadCost;
        key_wait_ = KeyWait::kNone;
        card_.attribute_controller().ResetFlipFlop();
        poll_run_.Record(kSource, first);
        return first;
      }
      // The first poll read no match, and so does every poll before the status changes (within
      // a frame: 32 bits are enough, and quicker to divide).
      constexpr auto kCost = static_cast<std::uint32_t>(kPortReadCost);
      const Dots change = status_until_;
      const std::uint32_t polls = (static_cast<std::uint32_t>(change - now) + kCost - 1) / kCost;
      const Dots landing = now + Dots{polls * kCost};
      if (landing < attention_at_ && !(interrupts_enabled_ && keys_.MaybeDue(landing))) {
        // Nothing falls due before the poll at the landing either: on to it. Within the
        // displayed lines that is the blanking of this line or the next line's display, which
        // begins where the blanking ends.
        if (scanline_ + 1 >= kDisplayedScanlines) return LandOnInputStatus(mask, value, landing);
        std::uint8_t landed;
        Dots until;
        if (first == 0) {
          landed = kStatusDisplayDisabled;
          until = change + (kDotsPerScanline - kDisplayedDotsPerScanline);
        } else {
          line_start_ = change;
          scanline_ = scanline_ + 1;
          landed = 0;
          until = change + kDisplayedDotsPerScanline;
        }
        status_ = landed;
        status_until_ = until;
        quiet_until_ = std::min(attention_at_, until);  // NoteQuietUntil, shortcuts on
        now_ = landing + kPortReadCost;
        key_wait_ = KeyWait::kNone;
        card_.attribute_controller().ResetFlipFlop();
        if ((landed & mask) == value) {
          poll_run_.Start(kSource, landed);  // the poll before read another status
          return landed;
        }
        return KeepWaitingForInputStatus(mask, value);
      }
      now_ = now + kPortReadCost;
      key_wait_ = KeyWait::kNone;
      card_.attribute_controller().ResetFlipFlop();
      return KeepWaitingForInputStatus(mask, value);
    }
    return WaitInputStatusWithWork(mask, value);
  }
  // A program's counted loop around two such waits, `mov cx,count / @@l: (until (status & mask)
  // == 0) / (until it == mask) / loop @@l`: WaitInputStatus(mask, 0) and then
  // WaitInputStatus(mask, mask), `count` times over (none for 0). Counting the ends of displayed
  // scanlines, the rest of the count goes in one step from a displayed line where nothing falls
  // due on the way.
  void WaitInputStatusRises(std::uint8_t mask, std::uint16_t count);
  // One DAC entry written as a program writes it: `index` to 3C8h, then red, green and blue to
  // 3C9h, four OUTs one after another.
  // Inline where nothing can happen before the last of them and the beam is on the scanline
  // of the last status refresh (a band's write in the blanking after the wait for it).
  [[gnu::always_inline]] void WriteDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                                            std::uint8_t blue) {
    const Dots blue_time = now_ + kLastDacOut;
    const Dots into_line = blue_time - line_start_;
    // Before the status read last changes is before any frame event or the time limit (and the
    // shortcuts are on).
    if (blue_time < quiet_until_ && into_line < kDotsPerScanline && !halt_.pending() &&
        !(interrupts_enabled_ && keys_.MaybeDue(blue_time))) [[likely]] {
      key_wait_ = KeyWait::kNone;
      poll_run_.End();
      card_.WriteDacEntryOnScanline(index, red, green, blue, static_cast<int>(scanline_), static_cast<int>(into_line));
      now_ = blue_time + kPortWriteCost;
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
  // A poll: an access of `cost` that reads `read()` from `source`, which can read otherwise
  // from `next_change()` on at the earliest. When the program is polling (see PollRun) and
  // this poll reads what the run read, every poll up to the next change would read the same
  // and change nothing else: the clock moves straight to the first poll that can read
  // something new (or meet a frame event, a key or the time limit). Inline: it is on every poll.
  template <typename Read, typename NextChange>
  [[gnu::always_inline]] std::uint8_t Poll(PollRun::Source source, Dots cost, Read read, NextChange next_change) {
    if (source != PollRun::Source::kKeyTest) key_wait_ = KeyWait::kNone;
    CatchUp();
    std::uint8_t value = read();
    if (shortcuts_ && poll_run_.Waiting(source, value) && SkipPolls(next_change(), cost)) value = read();
    Advance(cost);
    poll_run_.Record(source, value);
    if (source == PollRun::Source::kKeyTest) {
      key_wait_ = value != 0 ? KeyWait::kNone : key_wait_ == KeyWait::kNone ? KeyWait::kTested : KeyWait::kWaiting;
    }
    return value;
  }
  // For a poll whose source changes only through a frame event or a key.
  static constexpr Dots kNoChange = ~Dots{0};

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

  // Read-only views for tests and tools; not accesses.
  Dots now() const { return now_; }
  std::uint64_t frames_published() const { return frames_published_; }
  VgaCard& card() { return card_; }
  BiosDataArea& bios_data_area() { return bda_; }
  KeyboardBuffer& keyboard_buffer() { return keyboard_; }
  std::uint32_t beep_count() const { return beep_count_; }

 private:
  // Before every access that is not a poll: everything due, and the end of any poll run. Any
  // access but one that changes nothing may change the screen: the program no longer only
  // waits for a key, and the frames published first must not be taken for still.
  void BeginAccess(bool changes_nothing = false) {
    if (!changes_nothing) key_wait_ = KeyWait::kNone;
    CatchUp();
    poll_run_.End();
  }
  // A halt, the time limit, frame events and due keys, all at now.
  void CatchUp() {
    if (now_ >= attention_at_ || halt_.pending() || (interrupts_enabled_ && keys_.MaybeDue(now_))) {
      CatchUpWithWork();
    }
  }
  [[gnu::noinline]] void CatchUpWithWork();
  // ReadInputStatus whatever falls due.
  [[gnu::noinline]] std::uint8_t PollInputStatus();
  // The blue OUT of a DAC entry comes this long after the index OUT.
  static constexpr Dots kLastDacOut = 3 * kPortWriteCost;
  [[gnu::noinline]] void WriteDacEntryWithWork(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                                               std::uint8_t blue);
  // WaitInputStatus whatever falls due; and after a poll that read no match.
  [[gnu::noinline]] std::uint8_t WaitInputStatusWithWork(std::uint8_t mask, std::uint8_t value);
  [[gnu::noinline]] std::uint8_t KeepWaitingForInputStatus(std::uint8_t mask, std::uint8_t value);
  // The wait's poll at `landing`, where nothing falls due, outside the displayed lines.
  [[gnu::noinline]] std::uint8_t LandOnInputStatus(std::uint8_t mask, std::uint8_t value, Dots landing);
  // The last `count` rounds of a count of displayed scanlines' ends at once (false, with nothing
  // done, where that is not sure to be what the rounds one by one do).
  bool CountScanlineEnds(std::uint16_t count);
  // One poll of 3DAh at now, never skipped: what falls due, the flip-flop, the status.
  std::uint8_t PollInputStatusOnce() {
    key_wait_ = KeyWait::kNone;
    CatchUp();
    card_.attribute_controller().ResetFlipFlop();
    if (now_ >= status_until_) RefreshInputStatus();
    Advance(kPortReadCost);
    return status_;
  }
  // The input status as it reads from now until it next changes. The beam's scanline is
  // followed from the one of the last refresh, without dividing the whole time.
  void RefreshInputStatus() {
    const StatusAt at = InputStatusFrom(now_);
    line_start_ = at.line_start;
    scanline_ = at.scanline;
    status_ = at.span.value;
    status_until_ = at.span.until;
    NoteQuietUntil();
  }
  // The beam's scanline and its start at `time` (not before the last refresh), and the status
  // span there.
  struct StatusAt {
    Dots line_start;
    Dots scanline;
    InputStatusSpan span;
  };
  StatusAt InputStatusFrom(Dots time) const {
    Dots line_start = line_start_;
    Dots scanline = scanline_;
    Dots into_line = time - line_start;
    if (into_line >= kDotsPerScanline) {
      // Mostly the next scanline: a poll loop moves on a status span at a time.
      const Dots lines = into_line < 2 * kDotsPerScanline ? 1 : into_line / kDotsPerScanline;
      line_start += lines * kDotsPerScanline;
      into_line -= lines * kDotsPerScanline;
      scanline += lines;
      if (scanline >= kScanlinesPerFrame) scanline %= kScanlinesPerFrame;
    }
    return {line_start, scanline,
            InputStatusSpanIn(static_cast<int>(scanline), static_cast<int>(into_line), line_start)};
  }
  // Until when ReadInputStatus needs no work: nothing falls due and the status stays.
  void NoteQuietUntil() { quiet_until_ = shortcuts_ ? std::min(attention_at_, status_until_) : 0; }
  void NoteAttentionAt() {
    attention_at_ = std::min(next_event_, time_limit_);
    NoteQuietUntil();
  }
  // The one place the clock moves. What falls due meanwhile happens at the next access.
  void Advance(Dots duration) { now_ += duration; }
  void DeliverKeys();
  void RunEventsUpTo(Dots time);
  Dots NextEventTime() const;
  void Publish(const Frame& frame);
  // What can be said, at its publication, of the frames after `frame`.
  FrameOutlook OutlookAfter(const Frame& frame, Dots publish_time) const;
  // A polling loop whose polls, `cost` apart, cannot see anything new before `change`: moves
  // the clock to its first poll that can. False when that is this one. Nothing else can happen
  // before the next frame event, key or time limit either. (Inline: it is on every poll.)
  [[gnu::always_inline]] bool SkipPolls(Dots change, Dots cost) {
    Dots stop = change < attention_at_ ? change : attention_at_;
    if (interrupts_enabled_ && keys_.EarliestDue() < stop) stop = keys_.EarliestDue();
    if (stop <= now_) return false;
    Advance((stop - now_ + cost - 1) / cost * cost);
    CatchUp();
    return true;
  }
  // Moves the clock to `time` (not before now), with every frame event and key on the way.
  void RunUntil(Dots time);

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
  bool break_pressed_ = false;
  std::uint32_t beep_count_ = 0;
  HaltRequest halt_;

  // The input status and the first time after which it reads otherwise (video_timing.h), and
  // the beam's scanline at the last refresh with the time it began.
  std::uint8_t status_ = 0;
  Dots status_until_ = 0;
  Dots line_start_ = 0;
  Dots scanline_ = 0;
  Dots quiet_until_ = 0;  // NoteQuietUntil()
  bool shortcuts_ = true;

  PollRun poll_run_;
  // Whether the program only waits for a key: its last key test found nothing (kTested), and
  // so did the one before, with only writes that changed nothing in between (kWaiting).
  enum class KeyWait : std::uint8_t { kNone, kTested, kWaiting };
  KeyWait key_wait_ = KeyWait::kNone;
  // The end of the busy wait in progress (Spend), or 0.
  Dots spending_until_ = 0;

  VideoBios video_bios_{*this};
  KeyboardBios keyboard_bios_{*this};
};

}  // namespace platform::machine::pc
