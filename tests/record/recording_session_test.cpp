// A recording inside a run: which frames reach the recorder between --from and --to and at
// what times, where the recording ends, and how the run is ended (at --to, or with exit code 1
// when the file cannot be written).

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/record/recording_session.h"
#include "platform/machine/video_timing.h"
#include "tests/terminal/test_frames.h"

namespace {

using platform::host::record::kEndHold;
using platform::host::record::Recorder;
using platform::host::record::RecordingPlan;
using platform::host::record::RecordingSession;
using platform::machine::Dots;
using platform::machine::HaltRequest;
using platform::machine::kDotsPerFrame;

struct Added {
  char picture;
  Dots time;
  bool operator==(const Added&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Added& a) { return out << a.picture << "@" << a.time; }
};

// Notes what it is given; fails the write of the frame numbered `fail_at`, if any.
class NotingRecorder final : public Recorder {
 public:
  NotingRecorder(std::vector<Added>& added, std::optional<Dots>& finished_at, std::optional<std::size_t> fail_at)
      : added_(added), finished_at_(finished_at), fail_at_(fail_at) {}
  bool AddFrame(const platform::machine::Frame& frame, Dots time) override {
    if (fail_at_ && added_.size() == *fail_at_) return Fail("cannot write show.cast: No space left on device");
    added_.push_back({static_cast<char>(frame.text[0]), time});
    return true;
  }
  bool Finish(Dots end) override {
    finished_at_ = end;
    return true;
  }
  std::uint64_t bytes_written() const override { return 0; }

 private:
  std::vector<Added>& added_;
  std::optional<Dots>& finished_at_;
  std::optional<std::size_t> fail_at_;
};

constexpr Dots F = kDotsPerFrame;

struct Case {
  const char* name;
  RecordingPlan plan;
  int frames;         // frames 'A', 'B', ... at 0, F, 2F, ...
  bool program_ends;  // the last of them is the program's last screen
  std::vector<Added> added;
  Dots end;  // where the recording ends
  int halt;  // what the session asked of the run (HaltRequest::kNone: nothing)
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class RecordingSessionCase : public testing::TestWithParam<Case> {};

TEST_P(RecordingSessionCase, FramesTimesAndEnd) {
  const Case& c = GetParam();
  std::vector<Added> added;
  std::optional<Dots> finished_at;
  HaltRequest halt;
  RecordingSession session(std::make_unique<NotingRecorder>(added, finished_at, std::nullopt), "show.cast", halt,
                           c.plan, nullptr);
  for (int i = 0; i < c.frames && halt.code() == HaltRequest::kNone; ++i) {
    auto frame = platform::host::display::terminal::MakeFrame(static_cast<std::uint8_t>('A' + i));
    frame->start_time = static_cast<Dots>(i) * F;
    frame->program_ended = c.program_ends && i == c.frames - 1;
    session.OnFrame(*frame);
  }
  EXPECT_TRUE(session.Finish(true));
  EXPECT_EQ(added, c.added);
  EXPECT_EQ(finished_at, c.end);
  EXPECT_EQ(halt.code(), c.halt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingSessionCase,
    testing::Values(
        Case{"TheWholeRunAndTheLastScreenHeld",
             {},
             3,
             true,
             {{'A', 0}, {'B', F}, {'C', 2 * F}},
             2 * F + kEndHold,
             HaltRequest::kNone},
        Case{"FromBetweenFramesStartsWithTheFrameOnScreen",
             {F + F / 2, std::nullopt, std::nullopt},
             4,
             true,
             {{'B', 0}, {'C', F / 2}, {'D', F + F / 2}},
             F + F / 2 + kEndHold,
             HaltRequest::kNone},
        Case{"FromOnAFrameStartsWithThatFrame",
             {F, std::nullopt, std::nullopt},
             3,
             true,
             {{'B', 0}, {'C', F}},
             F + kEndHold,
             HaltRequest::kNone},
        Case{"ToEndsTheRecordingAndTheRun",
             {0, 2 * F + F / 2, std::nullopt},
             6,
             false,
             {{'A', 0}, {'B', F}, {'C', 2 * F}},
             2 * F + F / 2,
             0},
        Case{"FromAndToCutAPart", {F, 3 * F, std::nullopt}, 6, false, {{'B', 0}, {'C', F}}, 2 * F, 0},
        Case{"AProgramEndingBeforeFromLeavesItsLastScreen",
             {10 * F, std::nullopt, std::nullopt},
             2,
             true,
             {{'B', 0}},
             kEndHold,
             HaltRequest::kNone},
        Case{"TheHoldStopsAtTo", {0, 3 * F, std::nullopt}, 2, true, {{'A', 0}, {'B', F}}, 3 * F, HaltRequest::kNone},
        Case{"ARunHaltedElsewhereEndsAFrameAfterItsLastFrame",
             {},
             3,
             false,
             {{'A', 0}, {'B', F}, {'C', 2 * F}},
             3 * F,
             HaltRequest::kNone}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(RecordingSession, AFailedWriteEndsTheRunWithCodeOneAndNoFinish) {
  std::vector<Added> added;
  std::optional<Dots> finished_at;
  HaltRequest halt;
  RecordingSession session(std::make_unique<NotingRecorder>(added, finished_at, 1), "show.cast", halt, {}, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto frame = platform::host::display::terminal::MakeFrame(static_cast<std::uint8_t>('A' + i));
    frame->start_time = static_cast<Dots>(i) * F;
    session.OnFrame(*frame);
  }
  EXPECT_EQ(halt.code(), 1);
  EXPECT_EQ(added.size(), 1u) << "no frame after the failure";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(session.Finish(true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No space left on device"), std::string::npos);
  EXPECT_FALSE(finished_at);
}

TEST(RecordingSession, ABrokenRunIsNotFinished) {
  std::vector<Added> added;
  std::optional<Dots> finished_at;
  HaltRequest halt;
  RecordingSession session(std::make_unique<NotingRecorder>(added, finished_at, std::nullopt), "show.cast", halt, {},
                           nullptr);
  session.OnFrame(*platform::host::display::terminal::MakeFrame('A'));
  EXPECT_TRUE(session.Finish(false));
  EXPECT_FALSE(finished_at);
}

// Frames and markers in the order the recorder gets them.
class EventRecorder final : public Recorder {
 public:
  explicit EventRecorder(std::vector<std::string>& events) : events_(events) {}
  bool AddFrame(const platform::machine::Frame& frame, Dots time) override {
    events_.push_back(std::string(1, static_cast<char>(frame.text[0])) + "@" + std::to_string(time / F));
    return true;
  }
  void AddMarker(Dots time, std::string_view name) override {
    events_.push_back(std::string(name) + "@" + std::to_string(time / F));
  }
  bool Finish(Dots) override { return true; }
  std::uint64_t bytes_written() const override { return 0; }

 private:
  std::vector<std::string>& events_;
};

TEST(RecordingSession, MarksEachChapterAtItsFirstFrameAndTheOneUnderWayAtFrom) {
  using platform::host::chapters::Chapter;
  std::vector<std::string> events;
  HaltRequest halt;
  RecordingSession session(std::make_unique<EventRecorder>(events), "show.cast", halt, {2 * F, 6 * F, std::nullopt},
                           nullptr);
  // As the finder tells it: a page's chapter before its first frame, a document's after the frame
  // its child starts from.
  const auto chapter_at = [&](int frame, const char* name) {
    session.OnChapter(Chapter{name, static_cast<std::uint64_t>(frame), static_cast<Dots>(frame) * F});
  };
  for (int i = 0; i < 8 && halt.code() == HaltRequest::kNone; ++i) {
    if (i == 0) chapter_at(0, "Login");
    if (i == 1) chapter_at(1, "Title");
    if (i == 3) chapter_at(3, "Menu");
    if (i == 6) chapter_at(6, "Credits");  // at --to: not recorded
    auto frame = platform::host::display::terminal::MakeFrame(static_cast<std::uint8_t>('A' + i));
    frame->start_time = static_cast<Dots>(i) * F;
    session.OnFrame(*frame);
    if (i == 4) chapter_at(4, "Document sux1.dat");
  }
  EXPECT_TRUE(session.Finish(true));
  EXPECT_EQ(events, (std::vector<std::string>{"Title@0", "C@0", "Menu@1", "D@1", "E@2", "Document sux1.dat@2", "F@3"}));
}

}  // namespace
