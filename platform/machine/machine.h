#pragma once

// The emulated PC as the program sees it: every access the program makes goes through here,
// costs its fixed amount of virtual time, and lets the machine do what happens meanwhile on a
// real PC: frames begin and are published, host keys enter the BIOS keyboard buffer while
// interrupts are enabled, a break is noted.
//
// The program runs on one thread and alone calls the access operations; host threads use only
// keys(), halt() and the frame sinks they were given (gathered in a HostPort).

#include <array>
#include <cstdint>

#include "platform/machine/bios_data_area.h"
#include "platform/machine/clock.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/halt_request.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"
#include "platform/machine/vga_card.h"

namespace platform::machine {

class Machine {
 public:
  explicit Machine(Pacer& pacer);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Set-up, before the program runs. At most kMaxSinks sinks.
  static constexpr int kMaxSinks = 4;
  void AddFrameSink(FrameSink& sink);
  // A test's watchdog: any access at or after `limit` throws VirtualTimeLimitReached.
  void SetVirtualTimeLimit(Dots limit) { time_limit_ = limit; }

  // --- The program's accesses -------------------------------------------------------------
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  // A block copy into text memory at B800:offset, byte by byte in ascending order.
  void WriteTextMemory(std::size_t offset, const std::uint8_t* bytes, std::size_t count);
  void SetInterruptFlag(bool enabled);

  // BIOS data area words and bytes, as a program reads and writes memory at 0040:xxxx.
  std::uint16_t ReadBiosWord(std::uint16_t offset);
  void WriteBiosWord(std::uint16_t offset, std::uint16_t value);

  // Video BIOS (INT 10h).
  void BiosSetMode3();                                       // AX = 0003h
  std::uint8_t BiosVideoMode();                              // AH = 0Fh
  std::uint8_t BiosReadPaletteRegister(std::uint8_t index);  // AX = 1007h
  DacEntry BiosReadDacRegister(std::uint8_t index);          // AX = 1015h
  void BiosSetCursorPosition(int column, int row);           // AH = 02h, 0-based
  void BiosGetCursorPosition(int& column, int& row);         // AH = 03h, 0-based
  std::uint16_t BiosReadCharacterAndAttribute();             // AH = 08h at the cursor: attribute << 8 | character
  void BiosScrollUp(std::uint8_t blank_attribute);           // AX = 0601h over the whole screen

  // Keyboard BIOS (INT 16h): the key test leaves the keystroke waiting, the read waits for one.
  bool BiosKeyAvailable(std::uint16_t* keystroke = nullptr);
  std::uint16_t BiosReadKey();

  // The speaker: one short beep (counted in the published frames).
  void Beep();
  // Busy waiting: the clock advances by `duration` (keys and frames keep happening meanwhile).
  void Spend(Dots duration);

  // Ctrl-Break was pressed since the last call (the BIOS break handler's flag); clears it.
  bool TakeBreak();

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
  // Before every access: a halt, the time limit, frame events and due keys, all at now.
  void BeginAccess() {
    if (now_ >= next_event_ || now_ >= time_limit_ || halt_.pending() ||
        (interrupts_enabled_ && keys_.MaybeDue(now_))) {
      BeginAccessWithWork();
    }
    last_access_was_status_read_ = false;
    last_access_was_empty_key_test_ = false;
  }
  void BeginAccessWithWork();
  void Advance(Dots cost) { now_ += cost; }
  void DeliverKeys();
  void RunEventsUpTo(Dots time);
  Dots NextEventTime() const;
  void Publish(bool program_ended);
  // A polling loop whose polls, `cost` apart, cannot see anything new before `change`: moves
  // the clock to its first poll that can. False when that is this one. Nothing else can happen
  // before the next frame event, key or time limit either. (Inline: it is on every poll.)
  [[gnu::always_inline]] bool SkipPolls(Dots change, Dots cost) {
    Dots stop = change < next_event_ ? change : next_event_;
    if (interrupts_enabled_ && keys_.EarliestDue() < stop) stop = keys_.EarliestDue();
    if (time_limit_ < stop) stop = time_limit_;
    if (stop <= now_) return false;
    now_ += (stop - now_ + cost - 1) / cost * cost;
    BeginAccess();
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
  bool interrupts_enabled_ = true;
  bool break_pressed_ = false;
  std::uint32_t beep_count_ = 0;
  HaltRequest halt_;

  // A run of 3DAh reads that keep giving the same value can skip to the read that differs, once
  // this many reads in a row gave it: up to this many loops back to back that the same value
  // ends see exactly what they would read by read.
  static constexpr int kReadsBeforeSkipping = 2;
  bool last_access_was_status_read_ = false;
  std::uint8_t last_status_ = 0;
  int status_reads_in_a_row_ = 0;  // consecutive status reads that gave last_status_
  // Likewise a run of key tests that find the buffer empty can skip to the next key or frame.
  bool last_access_was_empty_key_test_ = false;
  int empty_key_tests_in_a_row_ = 0;
};

}  // namespace platform::machine
