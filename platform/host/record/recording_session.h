#pragma once

// A recording as part of a run: a frame sink on the program's thread that hands the frames
// between --from and --to to the recorder, with times counted from --from, shows the progress,
// and ends the run at --to or when the file cannot be written (exit code 1). When the program
// ends first, its last screen is held a moment, as a viewer would see it stay. Each chapter of
// the show that begins within the recording is marked in it, and the one under way at --from
// at its start.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/chapters/chapter.h"
#include "platform/host/record/progress_line.h"
#include "platform/host/record/recorder.h"
#include "platform/machine/frame_sink.h"
#include "platform/machine/halt_request.h"

namespace platform::host::record {

// How long a recording keeps the screen the program left.
inline constexpr machine::Dots kEndHold = machine::Milliseconds(3000);

struct RecordingPlan {
  machine::Dots from = 0;
  std::optional<machine::Dots> to;
  // When the program is known to end (a scripted run), for the progress line's total.
  std::optional<machine::Dots> program_end;
};

class RecordingSession final : public machine::FrameSink, public chapters::ChapterListener {
 public:
  // `progress` null: no progress line.
  RecordingSession(std::unique_ptr<Recorder> recorder, const std::string& name, machine::HaltRequest& halt,
                   RecordingPlan plan, std::FILE* progress);

  void OnFrame(const machine::Frame& frame) override;
  // Told before the chapter's first frame, or after the last frame for a document's chapter.
  void OnChapter(const chapters::Chapter& chapter) override;

  // After the program's thread has ended. `complete`: the run went to its end or to --to, and
  // the file is finished; otherwise (a break) it is discarded, as it is when a break comes
  // while it is finished. False, with the reason on standard error, when the recording failed.
  bool Finish(bool complete);

  // The virtual time the recording covers so far.
  machine::Dots recorded() const { return recorded_; }

 private:
  bool Add(const machine::Frame& frame, machine::Dots time);
  // The marker of the chapter that began last, once its time is in the recording.
  void AddPendingMarker(machine::Dots before);
  void Failed();
  bool Broken() const;  // a break was asked for

  std::unique_ptr<Recorder> recorder_;
  machine::HaltRequest& halt_;
  RecordingPlan plan_;
  ProgressLine progress_;
  // The frame on screen when --from comes: the last one that began before it.
  std::unique_ptr<machine::Frame> before_from_ = std::make_unique<machine::Frame>();
  bool has_before_from_ = false;
  bool started_ = false;
  bool stopped_ = false;  // --to reached or the program ended: no more frames
  bool failed_ = false;
  machine::Dots end_ = 0;
  std::optional<chapters::Chapter> pending_chapter_;
  machine::Dots recorded_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace platform::host::record
