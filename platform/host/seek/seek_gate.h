#pragma once

// Where a seek lands: the frames of a machine running free to a seek's target are kept from the
// sinks behind the gate (the display, a live recording), and the first frame at the target
// goes on to them, as do all after it. A seek goes to a time (back to a chapter, run again from
// the start; or --start-at), or on to the next chapter that begins; a seek on is given up where
// the program waits for a key that nothing will press.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/host/chapters/chapter_finder.h"
#include "platform/machine/frame_sink.h"

namespace platform::host::seek {

class SeekGate final : public machine::FrameSink {
 public:
  static constexpr int kMaxSinks = 8;

  // `chapters` is the finder the machine tells of each frame before the gate.
  explicit SeekGate(const chapters::ChapterFinder& chapters) : chapters_(chapters) {}
  // Before the run: a sink behind the gate.
  void AddSink(machine::FrameSink& sink);

  // Program thread (or before the run).
  // Frames that begin before `target` are held back.
  void SeekTo(machine::Dots target);
  // Frames are held back up to the first of the next chapter, at most `longest` of virtual time.
  void SeekNextChapter(machine::Dots longest);
  // The seek ends with the next frame (a seek on that cannot go further).
  void EndAtNextFrame() { end_at_next_frame_ = true; }
  bool seeking() const { return mode_ != Mode::kPlaying; }
  // A child program is about to start: whether it is to be skipped (a seek to a time runs past
  // it in no time and it changes nothing of the machine). A seek on to the next chapter ends
  // there: the child's document is that chapter.
  bool SkipsChild();
  // The start of the last frame that went through, or nullopt before the first.
  std::optional<machine::Dots> shown() const { return shown_; }

  void OnFrame(const machine::Frame& frame) override;

 private:
  enum class Mode { kPlaying, kToTime, kToNextChapter };
  bool Arrived(const machine::Frame& frame) const;

  const chapters::ChapterFinder& chapters_;
  std::array<machine::FrameSink*, kMaxSinks> sinks_{};
  int sink_count_ = 0;
  Mode mode_ = Mode::kPlaying;
  machine::Dots target_ = 0;       // kToTime: the first frame start let through
  std::size_t chapters_seen_ = 0;  // kToNextChapter: chapters found when the seek began
  machine::Dots give_up_at_ = 0;   // kToNextChapter
  bool end_at_next_frame_ = false;
  std::optional<machine::Dots> shown_;
};

}  // namespace platform::host::seek
