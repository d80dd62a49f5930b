// Number entry: the echoed line editor and the token rules.

#include "platform/dos/console.h"
#include "platform/machine/keystrokes.h"
#include "tests/platform/platform_fixture.h"

namespace platform::dos {
namespace {

class NumberEntry : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dos::TextAttribute = 0x0F;
    dos::ClearConsole();
    dos::PlaceCursor(75, 18);
  }
  void TypeLine(const std::string& line) {
    Type(line.c_str(), 0);
    Press(machine::kKeyEnter);
  }
};

struct TokenCase {
  const char* line;
  std::int32_t value;
  bool fails;
  friend void PrintTo(const TokenCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }
};

class NumberTokens : public NumberEntry, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(NumberTokens, ReadOrFailAndStayFailed) {
  const TokenCase& c = GetParam();
  TypeLine(c.line);
  EXPECT_EQ(dos::ReadConsoleNumber(), c.value);
  // After a failure nothing reads or writes any more.
  TypeLine("9");
  dos::PlaceCursor(1, 1);
  dos::WriteConsoleText("w");
  EXPECT_EQ(ScreenText(1, 1, 1) == "w", !c.fails);
  if (c.fails) {
    dos::SkipConsoleLine();
    EXPECT_EQ(dos::ReadConsoleNumber(), 0);
    dos::WaitMilliseconds(1000);
    EXPECT_TRUE(dos::KeyWaiting());  // the next line was never read
  }
}

INSTANTIATE_TEST_SUITE_P(Console, NumberTokens,
                         ::testing::Values(TokenCase{"5", 5, false}, TokenCase{"  42 rest", 42, false},
                                           TokenCase{"+7", 7, false}, TokenCase{"-250", -250, false},
                                           TokenCase{"$FF", 255, false}, TokenCase{"$ffffffff", -1, false},
                                           TokenCase{"-$10", -16, false}, TokenCase{"2147483647", 2147483647, false},
                                           TokenCase{"-2147483648", INT32_MIN, false},
                                           TokenCase{"0000000000000000000000000000012", 12, false},
                                           TokenCase{"2147483648", 0, true}, TokenCase{"$100000000", 0, true},
                                           TokenCase{"5a", 0, true}, TokenCase{"abc", 0, true}, TokenCase{"+", 0, true},
                                           TokenCase{"$", 0, true}, TokenCase{"--5", 0, true},
                                           TokenCase{"1.5", 0, true}));

TEST_F(NumberEntry, EchoesAtTheCursorAndEndsWithALineEnd) {
  TypeLine("1234567");
  EXPECT_EQ(dos::ReadConsoleNumber(), 1234567);
  EXPECT_EQ(ScreenText(75, 18, 6), "123456");
  EXPECT_EQ(ScreenText(1, 19, 1), "7");  // the seventh character wraps to the next row
  EXPECT_EQ(AttributeAt(75, 18), 0x0F);
  int column = 0, row = 0;
  pc.video_bios().GetCursorPosition(column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 19);  // Enter echoed CR LF
}

TEST_F(NumberEntry, EmptyAndBlankLinesAreSkipped) {
  Press(machine::kKeyEnter);
  TypeLine("   ");
  TypeLine(" 8");
  EXPECT_EQ(dos::ReadConsoleNumber(), 8);
  EXPECT_EQ(ScreenText(2, 20, 1), "8");
}

TEST_F(NumberEntry, EditingKeys) {
  Type("12", 0);
  Press(machine::kKeyBackspace);
  Type("3", 0);
  Press(machine::kKeyF1);
  Press(machine::kKeyLeft);
  Press(0x48E0);  // the grey cursor-up key of an enhanced keyboard
  Press(0x0300);  // Ctrl-2: no character either
  Press(machine::kKeyEnter);
  EXPECT_EQ(dos::ReadConsoleNumber(), 13);
  EXPECT_EQ(ScreenText(75, 18, 3), "13 ");

  dos::PlaceCursor(10, 5);
  Type("999", 0);
  Press(machine::kKeyEscape);
  Type("4", 0);
  Press(machine::kKeyEnter);
  EXPECT_EQ(dos::ReadConsoleNumber(), 4);
  EXPECT_EQ(ScreenText(10, 5, 3), "4  ");
}

// Control characters are kept and echoed like letters: Tab and Ctrl-A show as their glyphs,
// Ctrl-G beeps, Ctrl-J moves the echo down a row. Tab then ends the number as a blank does.
TEST_F(NumberEntry, ControlCharactersAreStoredAndEchoed) {
  Type("5\tx\x01", 0);
  Press(0x2207);  // Ctrl-G
  Press(0x240A);  // Ctrl-J
  Type("y", 0);
  Press(machine::kKeyEnter);
  Type("7", 0);
  Press(machine::kKeyEnter);
  EXPECT_EQ(dos::ReadConsoleNumber(), 5);
  EXPECT_EQ(ScreenText(75, 18, 4), "5\tx\x01");
  EXPECT_EQ(pc.beep_count(), 1u);
  EXPECT_EQ(ScreenText(79, 19, 1), "y");  // below the echo's column after Ctrl-J
  // The rest of the line, with its control characters, is read as text: it is not a number.
  EXPECT_EQ(dos::ReadConsoleNumber(), 0);
}

TEST_F(NumberEntry, TabAfterTheNumberIsLikeASpace) {
  for (const char* line : {"5 x", "5\tx"}) {
    SCOPED_TRACE(line);
    TypeLine(line);
    TypeLine("9");
    EXPECT_EQ(dos::ReadConsoleNumber(), 5);
    dos::SkipConsoleLine();
    EXPECT_EQ(dos::ReadConsoleNumber(), 9);
    dos::SkipConsoleLine();
  }
}

TEST_F(NumberEntry, RestOfTheLineStaysUntilSkipped) {
  TypeLine("3 4 x");
  TypeLine("6");
  EXPECT_EQ(dos::ReadConsoleNumber(), 3);
  EXPECT_EQ(dos::ReadConsoleNumber(), 4);
  dos::SkipConsoleLine();  // drops " x" and its end, without waiting
  EXPECT_EQ(dos::ReadConsoleNumber(), 6);
}

TEST_F(NumberEntry, TokenEndsAfter32CharactersAndTheRestIsReadNext) {
  TypeLine(std::string(31, '0') + "17");
  EXPECT_EQ(dos::ReadConsoleNumber(), 1);
  EXPECT_EQ(dos::ReadConsoleNumber(), 7);
}

TEST_F(NumberEntry, LineHoldsAtMost126Characters) {
  dos::PlaceCursor(1, 1);
  Type(std::string(124, ' ').c_str());
  Type("x");
  Press(machine::kKeyBackspace);
  Type("456");  // the line is full after "45"
  Press(machine::kKeyEnter);
  EXPECT_EQ(dos::ReadConsoleNumber(), 45);
  EXPECT_EQ(ScreenText(45, 2, 3), "45 ");
}

TEST_F(NumberEntry, WaitsForKeysTypedLater) {
  Type("2", 5'000);
  pc.keys().Press(machine::kKeyEnter, machine::Milliseconds(5'100));
  EXPECT_EQ(dos::ReadConsoleNumber(), 2);
  EXPECT_GE(pc.now(), machine::Milliseconds(5'100));
  EXPECT_LT(pc.now(), machine::Milliseconds(5'101));
}

TEST_F(NumberEntry, BreakWhileReadingEndsTheProgram) {
  Type("5", 0);
  pc.keys().PressBreak(machine::Milliseconds(2'000));
  Type("77", 2'001);
  const int code = RunToEnd([] { dos::ReadConsoleNumber(); });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(ScreenText(75, 18, 4), "5^C ");
  EXPECT_FALSE(dos::KeyWaiting());
}

}  // namespace
}  // namespace platform::dos
