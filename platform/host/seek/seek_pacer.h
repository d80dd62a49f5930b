#pragma once

// The pacer of a run that can seek, around the pacer that keeps real time: while the seek gate
// holds frames back the machine runs free (nothing is waited for), and when the seek lands the
// real-time pacer goes on from there. Here, on the program thread, the viewer's requests to
// seek are taken: on to the next chapter at once; back to a chapter by a halt, after which the
// launcher runs the program again from the start (RestartTarget).

#include <atomic>
#include <optional>

#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/seek/seek_gate.h"
#include "platform/machine/halt_request.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/pacer.h"

namespace platform::host::seek {

// The halt that ends a run for a seek back; never an exit code.
inline constexpr int kSeekBackHalt = 0x5EE4;
// Back within this of a chapter's start goes to the chapter before it.
inline constexpr machine::Dots kPreviousChapterWindow = machine::Milliseconds(2000);
// A seek on gives up after this much virtual time without a chapter: more than the longest
// scene that ends by itself (the login's 15 s), so that one ending on a key nobody will press
// (the raster bar, live) is not run through for long.
inline constexpr machine::Dots kLongestSeekOn = machine::Milliseconds(20'000);

// Where a seek back from `now` goes: the start of the chapter under way, or of the one before
// it when `now` is within kPreviousChapterWindow of that start; nullopt when no chapter began.
std::optional<machine::Dots> PreviousChapterStart(const std::vector<chapters::Chapter>& chapters, machine::Dots now);

enum class SeekRequest { kNone, kPreviousChapter, kNextChapter, kBackToTime };

class SeekPacer final : public machine::Pacer {
 public:
  SeekPacer(machine::Pacer& real_time, SeekGate& gate, const chapters::ChapterFinder& chapters)
      : real_time_(real_time), gate_(gate), chapters_(chapters) {}
  // Before the run: the machine's keys (a seek on stops where none is to come) and its halt
  // line (a seek back ends the run through it).
  void Attach(const machine::KeyController& keys, machine::HaltRequest& halt) {
    keys_ = &keys;
    halt_ = &halt;
  }

  // Any thread: the viewer asks for a seek, taken at the next frame (the caller wakes the
  // program thread if its pacer sleeps).
  void Request(SeekRequest request) { request_.store(request); }
  // Any thread: back to `target` (a chapter the viewer chose from a list of those behind), as
  // back to the previous chapter goes.
  void RequestBackTo(machine::Dots target) {
    back_to_.store(target);
    request_.store(SeekRequest::kBackToTime);
  }
  // Program thread, after the run ended: the time a seek back goes to, if the run ended for one.
  std::optional<machine::Dots> TakeRestartTarget();

  void BeforePublish(machine::Dots time, const machine::FrameOutlook& outlook) override;
  void Reanchor(machine::Dots time) override;

 private:
  void TakeRequest();

  machine::Pacer& real_time_;
  SeekGate& gate_;
  const chapters::ChapterFinder& chapters_;
  const machine::KeyController* keys_ = nullptr;
  machine::HaltRequest* halt_ = nullptr;
  std::atomic<SeekRequest> request_{SeekRequest::kNone};
  std::atomic<machine::Dots> back_to_{0};  // kBackToTime's target
  std::optional<machine::Dots> restart_target_;
  bool was_seeking_ = false;
};

}  // namespace platform::host::seek
