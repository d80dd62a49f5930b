// Console output: attribute arithmetic, cursor movement, wrapping, scrolling, control bytes.

#include "platform/dos/console.h"
#include "platform/machine/pc/access_costs.h"
#include "tests/platform/platform_fixture.h"

namespace platform::dos {
namespace {

using ConsoleOutput = PlatformTest;

TEST(ConsoleStart, TakesTheAttributeUnderTheCursorWithoutBlink) {
  machine::FreeRunningPacer pacer;
  machine::pc::Machine pc(pacer);
  harness::FakeHost host(pc);
  const std::uint8_t cell[2] = {'x', 0x9E};
  pc.WriteTextMemory(2 * (2 * 80 + 7), cell, 2);
  pc.video_bios().SetCursorPosition(7, 2);
  dos::TextAttribute = 0x55;
  AttachMachine(pc, host);
  const machine::Dots before = pc.now();
  dos::StartProgram();
  EXPECT_EQ(dos::TextAttribute, 0x1E);
  // The delay calibration counts through one BIOS tick.
  EXPECT_GE(pc.now() - before, machine::pc::kBiosTick);
  EXPECT_LT(pc.now() - before, machine::pc::kBiosTick + machine::Milliseconds(1));
}

TEST(ConsoleStart, SetsTextMode3OnlyWhenTheDisplayIsInAnotherThanTheTextModes) {
  struct Case {
    std::uint8_t mode;
    std::uint8_t after;
  };
  const Case cases[] = {{0x13, 3}, {0x12, 3}, {0x04, 3}, {0x06, 3}, {0x08, 3},
                        {0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 3}, {0x07, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    machine::FreeRunningPacer pacer;
    machine::pc::Machine pc(pacer);
    harness::FakeHost host(pc);
    pc.bios_data_area().set_byte(machine::pc::kBdaVideoMode, c.mode);
    pc.video_bios().SetCursorPosition(7, 2);
    AttachMachine(pc, host);
    dos::StartProgram();
    EXPECT_EQ(pc.video_bios().VideoMode(), c.after);
    // Setting the mode homes the cursor; a text mode is kept as it is.
    int column = 0, row = 0;
    pc.video_bios().GetCursorPosition(column, row);
    EXPECT_EQ(column, c.mode == c.after ? 7 : 0);
  }
}

TEST_F(ConsoleOutput, ForegroundAndBackgroundArithmetic) {
  struct Case {
    std::uint8_t before;
    bool foreground;
    int colour;
    std::uint8_t after;
  };
  const Case cases[] = {
      {0x07, true, 15, 0x0F}, {0x8F, true, 3, 0x03},  {0x1E, true, 0, 0x10},  {0x07, false, 1, 0x17},
      {0x8F, false, 9, 0x9F}, {0x7F, false, 0, 0x0F}, {0x0F, false, 9, 0x1F},
  };
  for (const Case& c : cases) {
    dos::TextAttribute = c.before;
    if (c.foreground) {
      dos::SetForeground(c.colour);
    } else {
      dos::SetBackground(c.colour);
    }
    EXPECT_EQ(dos::TextAttribute, c.after) << std::hex << int(c.before) << " " << c.colour;
  }
}

TEST_F(ConsoleOutput, WritesWrapAfterColumn80AndScrollBelowRow25) {
  dos::TextAttribute = 0x1F;
  dos::ClearConsole();
  dos::PlaceCursor(78, 3);
  dos::WriteConsoleText("abcde");
  EXPECT_EQ(ScreenText(78, 3, 3), "abc");
  EXPECT_EQ(ScreenText(1, 4, 2), "de");
  EXPECT_EQ(AttributeAt(2, 4), 0x1F);

  dos::PlaceCursor(1, 1);
  dos::WriteConsoleText("top");
  dos::PlaceCursor(79, 25);
  dos::TextAttribute = 0x4E;
  dos::WriteConsoleText("xyz");  // z goes to the new bottom row, the screen one row up
  EXPECT_EQ(ScreenText(1, 3, 2), "de");
  EXPECT_EQ(ScreenText(79, 24, 2), "xy");
  EXPECT_EQ(ScreenText(1, 25, 2), "z ");
  EXPECT_EQ(AttributeAt(2, 25), 0x4E);  // the new row is blank in the current attribute
  EXPECT_NE(ScreenText(1, 1, 3), "top");
  int column = 0, row = 0;
  pc.video_bios().GetCursorPosition(column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 24);
}

TEST_F(ConsoleOutput, ControlBytesMoveTheCursorOthersAreStored) {
  dos::TextAttribute = 0x07;
  dos::ClearConsole();
  dos::PlaceCursor(5, 10);
  const std::uint32_t beeps = pc.beep_count();
  dos::WriteConsoleText("ab\bc\r|\a");
  dos::WriteConsoleChar('\0');
  dos::WriteConsoleLine();
  dos::WriteConsoleChar('\x01');
  EXPECT_EQ(ScreenText(1, 10, 7), std::string("|\0  ac ", 7));
  EXPECT_EQ(pc.beep_count(), beeps + 1);
  EXPECT_EQ(ScreenText(1, 11, 1), "\x01");
  // Backspace never goes past column 1.
  dos::PlaceCursor(1, 12);
  dos::WriteConsoleText("\b\bq");
  EXPECT_EQ(ScreenText(1, 12, 1), "q");
}

TEST_F(ConsoleOutput, PlaceCursorIgnoresPositionsOffTheScreen) {
  dos::PlaceCursor(10, 5);
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-3, -3}}) dos::PlaceCursor(column, row);
  dos::WriteConsoleChar('k');
  EXPECT_EQ(ScreenText(10, 5, 1), "k");
}

TEST_F(ConsoleOutput, ClearFillsTheScreenInTheAttributeAndHomesTheCursor) {
  dos::PlaceCursor(40, 12);
  dos::TextAttribute = 0x03;
  dos::ClearConsole();
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(ScreenText(1, row, 80), std::string(80, ' '));
    ASSERT_EQ(AttributeAt(80, row), 0x03);
  }
  dos::WriteConsoleChar('h');
  EXPECT_EQ(ScreenText(1, 1, 1), "h");
}

TEST_F(ConsoleOutput, WaitIsExactAndBreakEndsTheNextWrite) {
  const machine::Dots before = pc.now();
  dos::WaitMilliseconds(1500);
  EXPECT_EQ(pc.now() - before, machine::Milliseconds(1500));
  dos::WaitMilliseconds(0);
  dos::WaitMilliseconds(-5);
  EXPECT_EQ(pc.now() - before, machine::Milliseconds(1500));

  dos::TextAttribute = 0x07;
  dos::ClearConsole();
  Type("12");
  pc.keys().PressBreak(next_key_due);
  dos::WaitMilliseconds(100);
  EXPECT_TRUE(dos::KeyWaiting());
  const int code = RunToEnd([] { dos::WriteConsoleText("lost"); });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(ScreenText(1, 1, 4), "^C  ");
  EXPECT_FALSE(dos::KeyWaiting());  // waiting keys were dropped
}

}  // namespace
}  // namespace platform::dos
