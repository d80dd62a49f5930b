// Keys from the host entering the BIOS keyboard buffer.

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/pc/machine.h"
#include "platform/machine/program_terminated.h"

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

// The shift flag byte at 0040:0018 at each frame's publication.
struct PauseFlagAtEachFrame final : FrameSink {
  explicit PauseFlagAtEachFrame(Machine& machine) : pc(machine) {}
  void OnFrame(const Frame& frame) override {
    at.push_back(frame.start_time);
    set.push_back((pc.bios_data_area().byte(kBdaShiftFlags2) & kShiftFlags2Pause) != 0);
  }
  Machine& pc;
  std::vector<Dots> at;
  std::vector<bool> set;
};

TEST_F(KeyboardTest, PauseHoldsTheProgramUntilTheNextKeyWhichIsNotStored) {
  PauseFlagAtEachFrame flag(pc);
  pc.AddFrameSink(flag);
  pc.keys().PressPause(Milliseconds(10));
  pc.keys().Press(KeystrokeForCharacter('x'), Milliseconds(500));
  pc.keys().Press(KeystrokeForCharacter('y'), Milliseconds(600));
  // A delay the pause comes in: it goes on where it stopped, the 490 ms of the pause later.
  pc.Spend(Milliseconds(20));
  EXPECT_EQ(pc.now(), Milliseconds(510));
  EXPECT_TRUE(pc.keyboard_buffer().Empty()) << "the key that ended the pause is not stored";
  EXPECT_EQ(pc.bios_data_area().byte(kBdaShiftFlags2) & kShiftFlags2Pause, 0);
  // The frames went on meanwhile, the flag set in each of them from the pause to the key.
  ASSERT_GE(flag.at.size(), 30u);
  for (std::size_t i = 0; i < flag.at.size(); ++i) {
    const bool held = flag.at[i] >= Milliseconds(10) && flag.at[i] < Milliseconds(500) - kDotsPerFrame;
    if (held) {
      EXPECT_TRUE(flag.set[i]) << "frame at " << flag.at[i];
    }
    if (flag.at[i] + kDotsPerFrame < Milliseconds(10)) {
      EXPECT_FALSE(flag.set[i]) << "frame at " << flag.at[i];
    }
  }
  // Keys after it are keys again.
  pc.Spend(Milliseconds(100));
  EXPECT_EQ(pc.keyboard_bios().ReadKey(), KeystrokeForCharacter('y'));
}

TEST_F(KeyboardTest, WhatEndsAPause) {
  struct Case {
    const char* what;
    void (*after_pause)(Machine&);  // at 100 ms
    bool halts, time_limit;
    int keys_stored;
    bool break_noted;
  };
  const Case cases[] = {
      {"a key, not stored", [](Machine& m) { m.keys().Press(kKeyEnter, Milliseconds(100)); }, false, false, 0, false},
      {"Pause again, not stored", [](Machine& m) { m.keys().PressPause(Milliseconds(100)); }, false, false, 0, false},
      {"Ctrl-Break, which breaks as well", [](Machine& m) { m.keys().PressBreak(Milliseconds(100)); }, false, false, 1,
       true},
      {"the host's halt", [](Machine& m) { m.halt().Request(3); }, true, false, 0, false},
      {"the time limit", [](Machine& m) { m.SetVirtualTimeLimit(Milliseconds(100)); }, false, true, 0, false},
  };
  for (const Case& c : cases) {
    FreeRunningPacer free_pacer;
    Machine machine(free_pacer);
    // What ends the hold is set up from inside it, at its first frame.
    struct AtFirstFrame final : FrameSink {
      void OnFrame(const Frame&) override {
        if (!done && pc->bios_data_area().byte(kBdaShiftFlags2) & kShiftFlags2Pause) {
          after(*pc);
          done = true;
        }
      }
      Machine* pc = nullptr;
      void (*after)(Machine&) = nullptr;
      bool done = false;
    } setup;
    setup.pc = &machine;
    setup.after = c.after_pause;
    machine.AddFrameSink(setup);
    machine.SetVirtualTimeLimit(Milliseconds(10'000));  // a watchdog, should nothing end it
    machine.keys().PressPause(Milliseconds(1));
    bool halted = false, limited = false;
    try {
      machine.Spend(Milliseconds(2));
    } catch (const ProgramTerminated&) {
      halted = true;
    } catch (const VirtualTimeLimitReached&) {
      limited = true;
    }
    EXPECT_EQ(halted, c.halts) << c.what;
    EXPECT_EQ(limited, c.time_limit) << c.what;
    if (c.halts || c.time_limit) continue;
    EXPECT_GE(machine.now(), Milliseconds(100)) << c.what;
    EXPECT_EQ(machine.keyboard_buffer().Count(), c.keys_stored) << c.what;
    EXPECT_EQ(machine.TakeBreak(), c.break_noted) << c.what;
    EXPECT_EQ(machine.bios_data_area().byte(kBdaShiftFlags2) & kShiftFlags2Pause, 0) << c.what;
  }
}

TEST_F(KeyboardTest, PauseWhileMaskedHoldsAtTheUnmasking) {
  pc.keys().PressPause(Milliseconds(1));
  pc.keys().Press(KeystrokeForCharacter('x'), Milliseconds(300));
  pc.SetInterruptFlag(false);
  pc.Spend(Milliseconds(5));
  EXPECT_EQ(pc.now(), Milliseconds(5) + kInterruptFlagCost) << "no pause while masked";
  pc.SetInterruptFlag(true);
  EXPECT_GE(pc.now(), Milliseconds(300));
  EXPECT_TRUE(pc.keyboard_buffer().Empty());
}

}  // namespace
}  // namespace platform::machine::pc
