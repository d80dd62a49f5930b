// The mock login: what it types where, in which attribute, and when; at the program's start and
// inside the tour.

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "pages/page_store.h"
#include "platform/machine/keystrokes.h"
#include "tests/app/opening.h"
#include "tests/harness/frames.h"
#include "tests/harness/scenario.h"

namespace {

using harness::RecordedFrame;
using harness::TextAt;

constexpr const char* kFirstDenial = "SORRY, YOUR ACCESS HAS BEEN DENIED BY THE SYSOP !!!!!!";
constexpr const char* kSecondDenial = "WE DON'T WANT LAMER ON OUR BOARD!!! GET DA HELL OFF !";

// LoginPage with every text of the scene written over it in `attribute`.
pages::PageImage ExpectedLoginScreen(std::uint8_t attribute) {
  pages::PageImage image = pages::PageStore[pages::LoginPage];
  const auto write = [&](int column, int row, const char* text) {
    for (std::size_t i = 0; i < std::strlen(text); ++i) {
      const std::size_t cell = static_cast<std::size_t>((row - 1) * 80 + column - 1) + i;
      image[2 * cell] = static_cast<std::uint8_t>(text[i]);
      image[2 * cell + 1] = attribute;
    }
  };
  write(43, 4, "Nestor Vago");
  write(20, 7, "LaMeR");
  write(20, 8, "0");
  write(20, 9, "Y a 2s ;)");
  write(43, 5, "haxor");
  write(7, 15, kFirstDenial);
  write(7, 17, kSecondDenial);
  write(1, 19, "NO CARRIER");
  return image;
}

struct Moment {
  const char* what;
  double at_ms;  // after the first character
  std::function<bool(const RecordedFrame&)> shown;
};

struct Where {
  const char* name;
  std::uint8_t attribute;
  std::string entry;  // typed at the introduction hold
  pages::PageId after_login;
  bool after_tour_page2;  // the scene is looked for after TourPage2 was shown
  std::uint64_t keys_during_scene_ms[2];
  int keys_added;  // keys typed while the scene runs, including the one for the raster bar
  friend void PrintTo(const Where& where, std::ostream* out) { *out << where.name; }
};

class LoginDenial : public testing::TestWithParam<Where> {};

TEST_P(LoginDenial, TypesItsScriptAtItsPositionsAndTimesInTheCurrentAttribute) {
  const Where& where = GetParam();
  harness::Scenario scenario;
  scenario.Press(platform::machine::kKeySpace, app_test::kBarKeyMs);
  scenario.Type(where.entry, app_test::kHoldKeysMs);
  for (const std::uint64_t ms : where.keys_during_scene_ms) scenario.Press(platform::machine::kKeySpace, ms);
  std::map<std::uint64_t, int> keys_waiting;  // by frame number
  scenario.OnEachFrame(
      [&](const harness::Frame& frame) { keys_waiting[frame.number] = scenario.machine().keyboard_buffer().Count(); });
  scenario.Run(62000);
  const auto& frames = scenario.frames();

  const std::size_t before =
      where.after_tour_page2
          ? harness::FindFrame(frames, [](const RecordedFrame& f) { return harness::ShowsPage(f, pages::TourPage2); })
          : 0;
  ASSERT_NE(before, harness::kNoFrame);
  const std::size_t start = harness::FindFrame(
      frames,
      [&](const RecordedFrame& f) { return f.character(43, 4) == 'N' && f.attribute(43, 4) == where.attribute; },
      before);
  ASSERT_NE(start, harness::kNoFrame);

  const Moment moments[] = {
      {"second letter of the user name", 200, [](const RecordedFrame& f) { return TextAt(f, 43, 4, 2) == "Ne"; }},
      {"user name typed, space included", 2000,
       [](const RecordedFrame& f) { return TextAt(f, 43, 4, 11) == "Nestor Vago"; }},
      {"the three fields at once", 2200,
       [](const RecordedFrame& f) {
         return TextAt(f, 20, 7, 5) == "LaMeR" && TextAt(f, 20, 8, 1) == "0" && TextAt(f, 20, 9, 9) == "Y a 2s ;)";
       }},
      {"any field", 2200,
       [](const RecordedFrame& f) { return f.character(20, 7) == 'L' || f.character(20, 8) == '0'; }},
      {"first password letter", 2200, [](const RecordedFrame& f) { return f.character(43, 5) == 'h'; }},
      {"fifth password letter", 3000, [](const RecordedFrame& f) { return TextAt(f, 43, 5, 5) == "haxor"; }},
      {"first denial line begins", 4000, [](const RecordedFrame& f) { return f.character(7, 15) == 'S'; }},
      {"first denial line typed", 9300, [](const RecordedFrame& f) { return TextAt(f, 7, 15, 54) == kFirstDenial; }},
      {"second denial line begins", 9400, [](const RecordedFrame& f) { return f.character(7, 17) == 'W'; }},
      {"NO CARRIER", 14700, [](const RecordedFrame& f) { return TextAt(f, 1, 19, 10) == "NO CARRIER"; }},
      {"the scene has returned", 15000,
       [&](const RecordedFrame& f) { return harness::ShowsPage(f, where.after_login); }},
  };
  std::size_t end = harness::kNoFrame;
  for (const Moment& moment : moments) {
    const std::size_t at = harness::FindFrame(frames, moment.shown, start);
    ASSERT_NE(at, harness::kNoFrame) << moment.what;
    EXPECT_NEAR(harness::StartMs(frames[at]) - harness::StartMs(frames[start]), moment.at_ms,
                app_test::kTimingToleranceMs)
        << moment.what;
    end = at;
  }

  const RecordedFrame& last = frames[end - 1];
  const pages::PageImage expected = ExpectedLoginScreen(where.attribute);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::size_t offset = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      ASSERT_EQ(last.text[offset], expected[offset]) << "column " << column << " row " << row;
      ASSERT_EQ(last.text[offset + 1], expected[offset + 1]) << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(harness::CursorColumn(last), 1);
  EXPECT_EQ(harness::CursorRow(last), 20);
  // No fading, no reading: the colours and the keys typed meanwhile are as they were.
  EXPECT_EQ(harness::ShownColours(frames[start]), harness::ShownColours(last));
  EXPECT_EQ(keys_waiting[last.number], keys_waiting[frames[start].number] + where.keys_added);
}

INSTANTIATE_TEST_SUITE_P(AtStartAndInTheTour, LoginDenial,
                         testing::Values(Where{"AtStart", 0x07, "", pages::TitlePage, false, {5000, 12000}, 3},
                                         Where{"InTheTour", 0x03, "5\r", pages::TourPage3, true, {45000, 55000}, 2}),
                         [](const testing::TestParamInfo<Where>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
