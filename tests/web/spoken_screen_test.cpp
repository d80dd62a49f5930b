#include "platform/host/display/web/spoken_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/attribute_registers.h"
#include "platform/machine/dac_table.h"

namespace platform::host::display::web {
namespace {

constexpr std::uint8_t kGreyOnBlack = 0x07;

// A frame in mode 3's colours with `rows` written from the top left, each cell in `attribute`.
std::unique_ptr<machine::Frame> FrameOf(const std::vector<std::string_view>& rows,
                                        std::uint8_t attribute = kGreyOnBlack) {
  auto frame = std::make_unique<machine::Frame>();
  frame->attributes = machine::Mode3AttributeRegisters();
  frame->dac = machine::StandardTextModeDac();
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    frame->text[machine::CharacterOffset(cell)] = ' ';
    frame->text[machine::AttributeOffset(cell)] = attribute;
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      frame->text[machine::CharacterOffset(machine::TextCell(static_cast<int>(column), static_cast<int>(row)))] =
          static_cast<std::uint8_t>(rows[row][column]);
    }
  }
  return frame;
}

TEST(ScreenWordsTest, ReadsTheWordsAndLeavesThePictures) {
  // Code page 437: DB full block, DC lower half, B0 light shade, C4 and B3 box lines.
  const auto frame = FrameOf({
      "\xDB\xDB\xDC\xDC  Sysops Under eXile  \xB0\xB0", "\xB3   Welcome,    caller.   \xB3",
      "\xDB\xDC\xDB\xDC\xC4\xC4\xC4", "",
      "caf\x82 \x01",  // é, and a smiling face that is not a drawing character
  });
  const ScreenRows words = ScreenWords(*frame);
  EXPECT_EQ(words[0], "Sysops Under eXile");
  EXPECT_EQ(words[1], "Welcome, caller.");
  EXPECT_EQ(words[2], "");
  EXPECT_EQ(words[3], "");
  EXPECT_EQ(words[4], "caf\xC3\xA9 \xE2\x98\xBA");
}

TEST(ScreenWordsTest, CellsThatCannotBeSeenAreBlanks) {
  struct Case {
    const char* what;
    std::uint8_t attribute;
    bool faded_to_black;
    bool blink_off_phase;
    const char* expected;
  };
  const Case cases[] = {
      {"grey on black", 0x07, false, false, "NO CARRIER"},
      {"blue on blue", 0x11, false, false, ""},
      {"every colour faded to black", 0x07, true, false, ""},
      {"blinking, in its hidden phase", 0x87, false, true, "NO CARRIER"},
  };
  for (const Case& c : cases) {
    auto frame = FrameOf({"NO CARRIER"}, c.attribute);
    if (c.faded_to_black) frame->dac = {};
    frame->attribute_blink_on = !c.blink_off_phase;
    EXPECT_EQ(ScreenWords(*frame)[0], c.expected) << c.what;
  }
}

class SpokenScreenTest : public ::testing::Test {
 protected:
  static void Speak(const std::string& text) { spoken.push_back(text); }
  void SetUp() override { spoken.clear(); }

  // Shows `rows` in frames of about 14 ms from `from_ms` up to `to_ms`.
  void Show(const std::vector<std::string_view>& rows, std::uint64_t from_ms, std::uint64_t to_ms) {
    auto frame = FrameOf(rows);
    for (std::uint64_t ms = from_ms; ms < to_ms; ms += 14) {
      frame->start_time = machine::Milliseconds(ms);
      screen_.OnFrame(*frame);
    }
  }

  static inline std::vector<std::string> spoken;
  SpokenScreen screen_{&Speak};
};

TEST_F(SpokenScreenTest, ASettledScreenIsReadOnceAndThenOnlyItsChangedRows) {
  Show({"NO CARRIER", "press any key"}, 0, 1000);
  EXPECT_EQ(spoken, (std::vector<std::string>{"NO CARRIER\npress any key"}));
  Show({"NO CARRIER", "press any key", "", "1"}, 1000, 2000);
  EXPECT_EQ(spoken.back(), "1");
  Show({}, 2000, 3000);  // a blank screen: nothing to read
  Show({"NO CARRIER"}, 3000, 4000);
  EXPECT_EQ(spoken, (std::vector<std::string>{"NO CARRIER\npress any key", "1", "NO CARRIER"}));
}

TEST_F(SpokenScreenTest, WordsThatKeepChangingAreReadWhenTheyHold) {
  // A line typed a letter every 100 ms: read once, when the typing stops.
  const std::string_view line = "login: guest";
  for (std::size_t letters = 1; letters <= line.size(); ++letters) {
    Show({line.substr(0, letters)}, letters * 100, letters * 100 + 100);
  }
  EXPECT_TRUE(spoken.empty());
  Show({line}, 1300, 1300 + SpokenScreen::kSettleMs + 14);
  EXPECT_EQ(spoken, (std::vector<std::string>{"login: guest"}));
}

}  // namespace
}  // namespace platform::host::display::web
