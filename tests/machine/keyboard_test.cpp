// Keys from the host entering the BIOS keyboard buffer.

#include <gtest/gtest.h>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/machine.h"

namespace platform::machine::pc {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  FreeRunningPacer pacer;
  Machine pc{pacer};
};

TEST_F(KeyboardTest, KeysEnterAtTheirTimeInOrder) {
  pc.keys().Press(KeystrokeForCharacter('b'), Milliseconds(20));
  pc.keys().Press(KeystrokeForCharacter('a'), Milliseconds(10));
  pc.keys().Press(KeystrokeForCharacter('c'), Milliseconds(20));
  pc.Spend(Milliseconds(15));
  EXPECT_EQ(pc.keyboard_buffer().Count(), 1);
  pc.Spend(Milliseconds(10));
  ASSERT_EQ(pc.keyboard_buffer().Count(), 3);
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('a'));
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('b'));
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('c'));
}

TEST_F(KeyboardTest, MaskedInterruptsHoldKeysBackUntilUnmasked) {
  pc.keys().Press(KeystrokeForCharacter('1'), Milliseconds(1));
  pc.keys().Press(KeystrokeForCharacter('2'), Milliseconds(2));
  pc.SetInterruptFlag(false);
  pc.Spend(Milliseconds(5));
  EXPECT_TRUE(pc.keyboard_buffer().Empty());
  pc.SetInterruptFlag(true);
  ASSERT_EQ(pc.keyboard_buffer().Count(), 2);
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('1'));
}

TEST_F(KeyboardTest, FullBufferDropsTheKeyAndBeeps) {
  for (char c = 'a'; c <= 'q'; ++c) pc.keys().Press(KeystrokeForCharacter(static_cast<std::uint8_t>(c)));
  pc.Spend(1);
  EXPECT_EQ(pc.keyboard_buffer().Count(), 15);
  EXPECT_EQ(pc.beep_count(), 2u);
  EXPECT_EQ(pc.bios_data_area().word(kBdaKeyboardHead), kBdaKeyboardBufferStart);
  EXPECT_EQ(pc.bios_data_area().word(kBdaKeyboardTail), kBdaKeyboardBufferEnd - 2);
  for (char c = 'a'; c <= 'o'; ++c)
    EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter(static_cast<std::uint8_t>(c)));
  EXPECT_TRUE(pc.keyboard_buffer().Empty());
}

TEST_F(KeyboardTest, BufferWrapsAroundItsSixteenWords) {
  for (int round = 0; round < 40; ++round) {
    pc.keys().Press(static_cast<std::uint16_t>(0x1E00 + round));
    pc.Spend(1);
    ASSERT_EQ(pc.keyboard_bios().ReadKey(), 0x1E00 + round);
  }
}

TEST_F(KeyboardTest, WaitingForAKeyEndsAtTheFirstTestAfterItArrives) {
  const Dots due = Milliseconds(700) + 5;
  pc.keys().Press(kKeyEnter, due);
  while (!pc.keyboard_bios().KeyAvailable()) {
  }
  // Key tests cost kKeyTestCost each from time 0; the key is seen by the first test at or after
  // its arrival, and that test's cost is spent.
  const Dots first_test = (due + kKeyTestCost - 1) / kKeyTestCost * kKeyTestCost;
  EXPECT_EQ(pc.now(), first_test + kKeyTestCost);
}

TEST_F(KeyboardTest, SingleTestsFindNothingBeforeTheKeyArrives) {
  pc.keys().Press(kKeyEnter, Milliseconds(50));
  EXPECT_FALSE(pc.keyboard_bios().KeyAvailable());
  EXPECT_FALSE(pc.keyboard_bios().KeyAvailable());
  EXPECT_EQ(pc.now(), 2 * kKeyTestCost);
}

TEST_F(KeyboardTest, BreakEmptiesTheBufferNotesTheBreakAndStoresAZeroKeystroke) {
  // Keys waiting away from the buffer's start, so that emptying shows in the head and tail.
  for (char c = 'a'; c <= 'e'; ++c) pc.keys().Press(KeystrokeForCharacter(static_cast<std::uint8_t>(c)));
  pc.Spend(1);
  pc.keyboard_bios().ReadKey();
  pc.keyboard_bios().ReadKey();
  pc.keys().PressBreak(Milliseconds(1));
  pc.keys().Press(KeystrokeForCharacter('z'), Milliseconds(1));
  pc.Spend(Milliseconds(2));
  EXPECT_EQ(pc.bios_data_area().word(kBdaKeyboardHead), kBdaKeyboardBufferStart);
  EXPECT_EQ(pc.bios_data_area().word(kBdaKeyboardTail), kBdaKeyboardBufferStart + 4);
  EXPECT_TRUE(pc.bios_data_area().byte(kBdaBreakFlag) & 0x80);
  EXPECT_TRUE(pc.TakeBreak());
  EXPECT_FALSE(pc.TakeBreak());
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), kKeyBreak);
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('z'));
}

TEST_F(KeyboardTest, BreakWhileMaskedIsTakenWhenUnmasked) {
  pc.keys().PressBreak(Milliseconds(1));
  pc.SetInterruptFlag(false);
  pc.Spend(Milliseconds(5));
  EXPECT_TRUE(pc.keyboard_buffer().Empty());
  EXPECT_FALSE(pc.TakeBreak());
  pc.SetInterruptFlag(true);
  EXPECT_TRUE(pc.TakeBreak());
  EXPECT_EQ(pc.keyboard_buffer().Count(), 1);
}

}  // namespace
}  // namespace platform::machine::pc
