// Seeking in whole runs of the program on a free-running machine: a run that seeks shows, from
// where the seek lands, the frames of the same run without the seek; back to a chapter the
// program runs again with the script's keys and the viewer's typed so far; on to the next
// chapter it runs free to it, or stops where the program waits for a key none will press.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_sequence.h"
#include "pages/page_list.h"
#include "platform/dos/start.h"
#include "platform/host/seek/seeking_host_link.h"
#include "platform/host/seek/seeking_run.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/chapter_pages.h"
#include "tests/harness/fake_host.h"
#include "tests/harness/frame_recorder.h"
#include "tests/harness/frames.h"
#include "tests/harness/program_run.h"

namespace {

namespace seek = platform::host::seek;
using harness::RecordedFrame;
using platform::host::chapters::Chapter;
using platform::host::chapters::ChapterFinder;
using platform::host::chapters::ChapterPage;
using platform::machine::Dots;
using platform::machine::Frame;
using platform::machine::HostKey;
using platform::machine::KeystrokeForCharacter;
using platform::machine::Milliseconds;

// The launcher's composition, with a free-running pacer standing for real time.
struct SeekingShow {
  explicit SeekingShow(const std::vector<HostKey>& script) : log(script) {
    seek_pacer.Attach(machine.keys(), machine.halt());
    machine.AddFrameSink(finder);
    machine.AddFrameSink(probe);
    machine.AddFrameSink(gate);
    gate.AddSink(shown);
    machine.keys().SetTakenObserver(&log);
    for (const HostKey& key : script) machine.keys().Press(key);
  }

  // Runs the program, seeking as asked, to its end (the credits published as the launcher does).
  int Run() {
    seek::SeekingRun run{seek_pacer, gate, log, finder, machine.keys(), machine.halt()};
    machine.SetVirtualTimeLimit(Milliseconds(300'000));
    const int exit_code = seek::RunSeeking(
        run,
        [&] {
          ++runs;
          platform::dos::AttachMachine(machine, host_link);
          try {
            app::ProgramMain();
          } catch (const platform::machine::ProgramTerminated& end) {
            return end.exit_code;
          }
          return 0;
        },
        [&] { machine.Restart(); });
    machine.PublishFinalScreen();
    return exit_code;
  }

  std::vector<ChapterPage> pages = harness::ChapterPagesByName();
  platform::machine::FreeRunningPacer real_time;
  ChapterFinder finder{pages};
  seek::SeekGate gate{finder};
  seek::SeekPacer seek_pacer{real_time, gate, finder};
  platform::machine::pc::Machine machine{seek_pacer};
  harness::FakeHost host{machine};
  seek::SeekingHostLink host_link{host, finder, &gate};
  seek::KeyLog log;
  harness::FrameProbe probe;
  harness::FrameRecorder shown;  // what the display would show
  int runs = 0;
};

std::vector<HostKey> Script(const std::vector<std::pair<std::uint64_t, char>>& keys) {
  std::vector<HostKey> script;
  script.reserve(keys.size());
  for (const auto& [at_ms, character] : keys)
    script.push_back(
        {Milliseconds(at_ms),
         character == '\r' ? platform::machine::kKeyEnter : KeystrokeForCharacter(static_cast<std::uint8_t>(character)),
         false});
  return script;
}

const std::vector<std::pair<std::uint64_t, char>> kDemo = {{21'000, 'x'}, {31'000, '5'},  {36'500, '\r'},
                                                           {84'500, '6'}, {85'500, '\r'}, {94'000, ' '}};

bool SameFrame(const RecordedFrame& a, const RecordedFrame& b) {
  return a.number == b.number && a.start_time == b.start_time && a.text == b.text && a.attributes == b.attributes &&
         a.pel_mask == b.pel_mask && a.dac == b.dac && a.dac_changes == b.dac_changes &&
         a.cursor_cell == b.cursor_cell && a.cursor_enabled == b.cursor_enabled &&
         a.cursor_blink_on == b.cursor_blink_on && a.attribute_blink_on == b.attribute_blink_on &&
         a.beep_count == b.beep_count && a.program_ended == b.program_ended;
}

// The frames shown from the seek's landing on (the first frame that is not later than the one
// before it, or the first frame for a seek at the start) are the plain run's from there on.
void ExpectShownAsWithoutSeek(const std::vector<RecordedFrame>& shown, const std::vector<RecordedFrame>& plain,
                              std::size_t landing) {
  ASSERT_LT(landing, shown.size());
  std::size_t at = 0;
  while (at < plain.size() && plain[at].start_time < shown[landing].start_time) ++at;
  ASSERT_EQ(shown.size() - landing, plain.size() - at) << "frames after the landing";
  for (std::size_t i = landing; i < shown.size(); ++i, ++at)
    ASSERT_TRUE(SameFrame(shown[i], plain[at])) << "frame " << shown[i].number;
}

std::size_t Landing(const std::vector<RecordedFrame>& shown) {
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].start_time <= shown[i - 1].start_time) return i;
  }
  return shown.size();
}

bool TypeFiveAndBlanks(platform::machine::KeyController& keys) {
  keys.Press(KeystrokeForCharacter('5'));
  for (int i = 0; i < 15; ++i) keys.Press(KeystrokeForCharacter(' '));
  return true;
}

class Seeking : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    plain_ = std::make_unique<SeekingShow>(Script(kDemo));
    plain_->Run();
  }
  static void TearDownTestSuite() { plain_.reset(); }
  static const std::vector<RecordedFrame>& plain() { return plain_->shown.frames(); }
  static const ChapterFinder& plain_chapters() { return plain_->finder; }

 private:
  static std::unique_ptr<SeekingShow> plain_;
};
std::unique_ptr<SeekingShow> Seeking::plain_;

TEST_F(Seeking, StartAtATimeShowsFromTheFirstFrameThereOn) {
  SeekingShow show(Script(kDemo));
  show.gate.SeekTo(Milliseconds(40'000));
  EXPECT_EQ(show.Run(), 0);
  EXPECT_GE(show.shown.frames().front().start_time, Milliseconds(40'000));
  ExpectShownAsWithoutSeek(show.shown.frames(), plain(), 0);
  EXPECT_EQ(harness::ChapterNames(show.finder.chapters()), harness::ChapterNames(plain_chapters().chapters()))
      << "every chapter found on the way";
}

TEST_F(Seeking, BackRunsAgainToAChapterAndShowsWhatTheRunWithoutItDoes) {
  const struct {
    std::uint64_t asked_ms;
    std::size_t chapter;  // of the plain run's
    bool chosen;          // from a list of the chapters behind, not the one before
  } cases[] = {
      {50'000, 6, false},  // 3.9 s into the tour's login scene: back to its start
      {16'000, 0, false},  // 1 s into the title, its colours half faded: back to the login
      {70'000, 2, true},   // from the tour, the introduction chosen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked_ms);
    SeekingShow show(Script(kDemo));
    bool asked = false;
    show.probe.on_frame = [&](const Frame& frame) {
      if (!asked && frame.start_time >= Milliseconds(c.asked_ms)) {
        asked = true;
        if (c.chosen) {
          show.seek_pacer.RequestBackTo(plain_chapters().chapters()[c.chapter].start);
        } else {
          show.seek_pacer.Request(seek::SeekRequest::kPreviousChapter);
        }
      }
    };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(show.runs, 2);
    const std::size_t landing = Landing(show.shown.frames());
    ASSERT_LT(landing, show.shown.frames().size());
    EXPECT_EQ(show.shown.frames()[landing].start_time, plain_chapters().chapters()[c.chapter].start);
    ExpectShownAsWithoutSeek(show.shown.frames(), plain(), landing);
  }
}

TEST_F(Seeking, BackReplaysTheKeysTheViewerTypedAtTheTimesTheyWereTaken) {
  // The viewer types 5 at the introduction (with 15 blanks after it, one more than the BIOS
  // buffer holds: a beep) and Enter at the menu, as the demonstration would; back from the
  // tour's second page goes to its first, which the keys typed so far reach.
  SeekingShow show(Script({{21'000, 'x'}, {84'500, '6'}, {85'500, '\r'}, {94'000, ' '}}));
  bool asked = false;
  bool typed_5 = false;
  bool typed_enter = false;
  show.probe.on_frame = [&](const Frame& frame) {
    if (show.runs > 1) return;
    if (!typed_5 && frame.start_time >= Milliseconds(31'000)) typed_5 = TypeFiveAndBlanks(show.machine.keys());
    if (!typed_enter && frame.start_time >= Milliseconds(36'500))
      typed_enter = show.machine.keys().Press(platform::machine::kKeyEnter);
    if (!asked && frame.start_time >= Milliseconds(44'000)) {
      asked = true;
      show.seek_pacer.Request(seek::SeekRequest::kPreviousChapter);
    }
  };
  EXPECT_EQ(show.Run(), 0);
  ASSERT_EQ(show.runs, 2);
  EXPECT_EQ(show.log.typed().size(), 17u);
  const std::size_t landing = Landing(show.shown.frames());
  ASSERT_LT(landing, show.shown.frames().size());
  EXPECT_TRUE(harness::ShowsPage(show.shown.frames()[landing], pages::TourPage1));
  EXPECT_EQ(show.shown.frames()[landing].beep_count, 1u);
  // The same show as typed live, from the landing to the credits.
  SeekingShow live(Script({{21'000, 'x'}, {84'500, '6'}, {85'500, '\r'}, {94'000, ' '}}));
  bool live_5 = false;
  bool live_enter = false;
  live.probe.on_frame = [&](const Frame& frame) {
    if (!live_5 && frame.start_time >= Milliseconds(31'000)) live_5 = TypeFiveAndBlanks(live.machine.keys());
    if (!live_enter && frame.start_time >= Milliseconds(36'500))
      live_enter = live.machine.keys().Press(platform::machine::kKeyEnter);
  };
  live.Run();
  ExpectShownAsWithoutSeek(show.shown.frames(), live.shown.frames(), landing);
}

TEST_F(Seeking, OnRunsFreeToTheNextChapterWhereTheKeysAheadAreKnown) {
  SeekingShow show(Script(kDemo));
  bool asked = false;
  std::optional<Dots> asked_at;
  show.probe.on_frame = [&](const Frame& frame) {
    if (!asked && frame.start_time >= Milliseconds(28'000)) {  // the introduction, before its key
      asked = true;
      asked_at = frame.start_time;
      show.seek_pacer.Request(seek::SeekRequest::kNextChapter);
    }
  };
  EXPECT_EQ(show.Run(), 0);
  EXPECT_EQ(show.runs, 1);
  // The frame after the request is the menu's first: everything between was held back.
  const auto& frames = show.shown.frames();
  std::size_t after = 0;
  while (frames[after].start_time <= *asked_at) ++after;
  EXPECT_EQ(frames[after].start_time, plain_chapters().chapters()[3].start);
  EXPECT_EQ(harness::ChapterNames(show.finder.chapters()), harness::ChapterNames(plain_chapters().chapters()));
}

// Runs the program once, with a seek on asked for at the first frame from `ask_ms` on, until
// `limit_ms`; returns the start of the first frame shown after the request.
Dots SeekOnWithoutKeysAhead(SeekingShow& show, std::uint64_t ask_ms, std::uint64_t limit_ms) {
  std::optional<Dots> asked_at;
  show.probe.on_frame = [&](const Frame& frame) {
    if (!asked_at && frame.start_time >= Milliseconds(ask_ms)) {
      asked_at = frame.start_time;
      show.seek_pacer.Request(seek::SeekRequest::kNextChapter);
    }
  };
  harness::RunProgramUntil(show.machine, show.host_link, limit_ms);
  EXPECT_FALSE(show.gate.seeking());
  for (const RecordedFrame& frame : show.shown.frames()) {
    if (frame.start_time > *asked_at) return frame.start_time;
  }
  return 0;
}

TEST_F(Seeking, OnStopsWhereTheProgramWaitsForAKeyThatNoneWillPress) {
  // The introduction waits for a key, and none is queued: the seek ends with the next frame.
  SeekingShow hold(Script({{17'000, 'x'}}));
  EXPECT_LE(SeekOnWithoutKeysAhead(hold, 28'000, 40'000), Milliseconds(28'000) + 2 * platform::machine::kDotsPerFrame);
  // The raster bar runs on until a key: the seek gives up after a while, still in the bar.
  SeekingShow bar({});
  const Dots landed = SeekOnWithoutKeysAhead(bar, 20'000, 60'000);
  EXPECT_LE(landed, Milliseconds(20'100) + seek::kLongestSeekOn);
  EXPECT_EQ(harness::ChapterNames(bar.finder.chapters()), (std::vector<std::string>{"LoginPage", "TitlePage"}));
}

TEST(SeekTarget, BackGoesToTheChapterUnderWayOrWithinItsFirstSecondsToTheOneBefore) {
  const std::vector<Chapter> chapters = {{"A", 0, 0}, {"B", 10, Milliseconds(10'000)}, {"C", 20, Milliseconds(20'000)}};
  const struct {
    std::uint64_t now_ms;
    std::optional<std::uint64_t> target_ms;
  } cases[] = {
      {25'000, 20'000},  // 5 s into C: its start
      {21'000, 10'000},  // 1 s into C: B's
      {20'000, 10'000},  // at C's start: B's
      {12'000, 10'000},  // 2 s into B: its start
      {1'000, 0},        // within the first chapter: its start
  };
  for (const auto& c : cases) {
    const auto target = seek::PreviousChapterStart(chapters, Milliseconds(c.now_ms));
    ASSERT_TRUE(target.has_value()) << c.now_ms;
    EXPECT_EQ(*target, Milliseconds(*c.target_ms)) << c.now_ms;
  }
  EXPECT_FALSE(seek::PreviousChapterStart({}, Milliseconds(5'000)));
}

}  // namespace
