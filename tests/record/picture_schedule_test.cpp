// When the pictures of an animated image start: on the format's clock, no shorter than its
// shortest duration, each the newest frame whose rounded time has come, the error carried.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/host/record/picture_schedule.h"
#include "tests/terminal/test_frames.h"

namespace {

using platform::host::record::PictureSchedule;
using platform::machine::Milliseconds;

struct Shown {
  char picture;
  std::uint64_t start, duration;
  bool operator==(const Shown&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.picture << "@" << s.start << "+" << s.duration;
  }
};

struct Case {
  const char* name;
  std::uint64_t ticks_per_second, shortest;
  std::vector<std::pair<std::uint64_t, char>> frames;  // ms, picture ('A' and on; equal letters look the same)
  std::uint64_t end_ms;
  std::vector<Shown> expected;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class PictureScheduleCase : public testing::TestWithParam<Case> {};

TEST_P(PictureScheduleCase, StartsAndDurations) {
  const Case& c = GetParam();
  std::vector<Shown> shown;
  PictureSchedule schedule(c.ticks_per_second, c.shortest,
                           [&](const platform::machine::Frame& frame, std::uint64_t start, std::uint64_t duration) {
                             shown.push_back({static_cast<char>(frame.text[0]), start, duration});
                             return true;
                           });
  for (const auto& [ms, picture] : c.frames) {
    ASSERT_TRUE(schedule.Add(*platform::host::display::terminal::MakeFrame(static_cast<std::uint8_t>(picture)),
                             Milliseconds(ms)));
  }
  ASSERT_TRUE(schedule.Finish(Milliseconds(c.end_ms)));
  EXPECT_EQ(shown, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureScheduleCase,
    testing::Values(
        Case{"EveryFrameInMilliseconds",
             1000,
             1,
             {{0, 'A'}, {14, 'B'}, {29, 'C'}},
             43,
             {{'A', 0, 14}, {'B', 14, 15}, {'C', 29, 14}}},
        Case{"RepeatsExtendThePictureBefore",
             1000,
             1,
             {{0, 'A'}, {14, 'A'}, {29, 'B'}, {43, 'B'}},
             57,
             {{'A', 0, 29}, {'B', 29, 28}}},
        Case{"AChangeBackIsAPictureOfItsOwn",
             1000,
             1,
             {{0, 'A'}, {14, 'B'}, {29, 'A'}},
             43,
             {{'A', 0, 14}, {'B', 14, 15}, {'A', 29, 14}}},
        // Hundredths, at least two: B waits until A has lasted two, C is replaced by D before it
        // could start, E starts on its own hundredth.
        Case{"HundredthsNoShorterThanTwo",
             100,
             2,
             {{0, 'A'}, {10, 'B'}, {25, 'C'}, {30, 'D'}, {70, 'E'}},
             100,
             {{'A', 0, 2}, {'B', 2, 2}, {'D', 4, 3}, {'E', 7, 3}}},
        Case{"AFrameReplacedOnTheHundredthItWouldStartIsDropped",
             100,
             2,
             {{0, 'A'}, {10, 'B'}, {20, 'C'}},
             50,
             {{'A', 0, 2}, {'C', 2, 3}}},
        Case{"AWaitingFrameStartsBeforeTheEnd", 100, 2, {{0, 'A'}, {10, 'B'}}, 50, {{'A', 0, 2}, {'B', 2, 3}}},
        // G's hundredth comes after F's would end, at the end of the recording: never shown.
        Case{"SeventyHertzBecomesFiftyASecond",
             100,
             2,
             {{0, 'A'}, {14, 'B'}, {29, 'C'}, {43, 'D'}, {57, 'E'}, {71, 'F'}, {86, 'G'}},
             100,
             {{'A', 0, 2}, {'B', 2, 2}, {'D', 4, 2}, {'E', 6, 2}, {'F', 8, 2}}}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
