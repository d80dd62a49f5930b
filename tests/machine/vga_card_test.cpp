// The VGA card: start-up state, the DAC's port protocol, and what each published frame holds.

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/pc/machine.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/frame_recorder.h"

namespace platform::machine::pc {
namespace {

TEST(VgaCard, StartsAsTheBiosLeavesModeThree) {
  VgaCard card;
  const AttributeRegisters& registers = card.attribute_controller().registers();
  const std::uint8_t expected_map[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(registers.palette[static_cast<std::size_t>(i)], expected_map[i]) << i;
  EXPECT_EQ(registers.mode_control, 0x0C);
  EXPECT_EQ(registers.overscan, 0x00);
  const DacEntry text_colours[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                     {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(card.dac().entry(DacIndexOfColour(registers, i)), text_colours[i]) << "colour " << i;
  }
  EXPECT_EQ(card.crtc().reg(kCrtcCursorStart), 0x0D);
  EXPECT_EQ(card.crtc().reg(kCrtcCursorEnd), 0x0E);
  for (int i = 0; i < kTextPageBytes; i += 2) {
    ASSERT_EQ(card.text_memory()[static_cast<std::size_t>(i)], 0x20);
    ASSERT_EQ(card.text_memory()[static_cast<std::size_t>(i + 1)], 0x07);
  }
}

TEST(VgaCard, DacIndexAutoIncrementsAfterBlueAndReadsBack) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.Out(kDacWriteAddressPort, 5);
  for (int level = 1; level <= 6; ++level) pc.Out(kDacDataPort, static_cast<std::uint8_t>(level));
  EXPECT_EQ(pc.card().dac().entry(5), (DacEntry{1, 2, 3}));
  EXPECT_EQ(pc.card().dac().entry(6), (DacEntry{4, 5, 6}));
  pc.Out(kDacDataPort, 0xFF);  // only the low 6 bits are kept
  pc.Out(kDacDataPort, 0);
  pc.Out(kDacDataPort, 0);
  EXPECT_EQ(pc.card().dac().entry(7), (DacEntry{63, 0, 0}));
  pc.Out(kDacReadAddressPort, 6);
  EXPECT_EQ(pc.In(kDacDataPort), 4);
  EXPECT_EQ(pc.In(kDacDataPort), 5);
  EXPECT_EQ(pc.In(kDacDataPort), 6);
  EXPECT_EQ(pc.In(kDacDataPort), 63);  // on to entry 7
}

// Each port reaches its register: writes in order, then one read, through the machine's bus.
TEST(VgaCard, PortsReachTheirRegisters) {
  struct Access {
    std::uint16_t port;
    std::uint8_t value;
  };
  struct Case {
    const char* what;
    std::vector<Access> writes;
    std::uint16_t read_port;
    std::uint8_t expected;
  };
  const std::uint8_t overscan_with_pas = kAttributeOverscan | kAttributePaletteAddressSource;
  const Case cases[] = {
      {"CRTC address reads back", {{kCrtcAddressPort, kCrtcCursorLocationLow}}, kCrtcAddressPort, 0x0F},
      {"CRTC data of the register addressed",
       {{kCrtcAddressPort, kCrtcCursorLocationLow}, {kCrtcDataPort, 0x42}},
       kCrtcDataPort,
       0x42},
      {"CRTC register past the last reads FFh", {{kCrtcAddressPort, 0x30}, {kCrtcDataPort, 1}}, kCrtcDataPort, 0xFF},
      {"attribute address with PAS reads back",
       {{kAttributeAddressDataPort, overscan_with_pas}},
       kAttributeAddressDataPort,
       overscan_with_pas},
      {"attribute data after its address",
       {{kAttributeAddressDataPort, overscan_with_pas}, {kAttributeAddressDataPort, 0x05}},
       kAttributeDataReadPort,
       0x05},
      {"address and data alternate on 3C0h",
       {{kAttributeAddressDataPort, 0x02}, {kAttributeAddressDataPort, 0x09}, {kAttributeAddressDataPort, 0x02}},
       kAttributeDataReadPort,
       0x09},
      {"DAC state after a read address", {{kDacReadAddressPort, 4}}, kDacReadAddressPort, kDacStateReading},
      {"DAC state after a write address",
       {{kDacReadAddressPort, 4}, {kDacWriteAddressPort, 9}},
       kDacReadAddressPort,
       kDacStateWriting},
      {"DAC write address reads back", {{kDacWriteAddressPort, 9}}, kDacWriteAddressPort, 9},
      {"pel mask reads back", {{kDacPelMaskPort, 0x0F}}, kDacPelMaskPort, 0x0F},
      {"a port the card does not have", {{0x3CE, 1}}, 0x3CE, 0xFF},
  };
  for (const Case& c : cases) {
    FreeRunningPacer pacer;
    Machine pc(pacer);
    for (const Access& access : c.writes) pc.Out(access.port, access.value);
    EXPECT_EQ(pc.In(c.read_port), c.expected) << c.what;
  }

  // The flip-flop itself: an address, then a status read, then address and data.
  FreeRunningPacer pacer;
  Machine pc(pacer);
  pc.Out(kAttributeAddressDataPort, 0x02);
  pc.In(kInputStatusPort);
  pc.Out(kAttributeAddressDataPort, overscan_with_pas);
  pc.Out(kAttributeAddressDataPort, 0x09);
  EXPECT_EQ(pc.card().attribute_controller().registers().overscan, 0x09);
  EXPECT_EQ(pc.card().attribute_controller().palette(2), Mode3AttributeRegisters().palette[2]);
}

// Writes DAC 0 at a chosen beam position of frame 1 and reports where the frame shows it.
TEST(VgaCard, EachDacWriteShowsFromTheFirstScanlineAfterIt) {
  struct Case {
    int scanline;
    int dot;
    int shown_scanline;  // -1: from the next frame on
    int shown_x;
  };
  const Case cases[] = {
      {0, 0, 0, 1},                             // at the very start: the pixel being drawn keeps the old colour
      {10, 719, 11, 0},                         // the last displayed dot: from the next scanline
      {135, 760, 136, 0},                       // horizontal blanking after scanline 135
      {200, 300, 200, 301}, {399, 800, -1, 0},  // blanking after the last scanline
      {430, 0, -1, 0},                          // vertical blanking
  };
  for (const Case& c : cases) {
    FreeRunningPacer pacer;
    Machine pc(pacer);
    harness::FrameRecorder recorder;
    pc.AddFrameSink(recorder);
    const Dots at = kDotsPerFrame + static_cast<Dots>(c.scanline) * kDotsPerScanline + static_cast<Dots>(c.dot);
    pc.Spend(at);
    ASSERT_EQ(pc.now(), at);
    // Straight to the card, so that the whole entry is written exactly at `at`.
    pc.card().Out(kDacWriteAddressPort, 0, pc.now());
    pc.card().Out(kDacDataPort, 63, pc.now());
    pc.card().Out(kDacDataPort, 0, pc.now());
    pc.card().Out(kDacDataPort, 0, pc.now());
    pc.Spend(kDotsPerFrame * 2);
    const harness::RecordedFrame& frame1 = recorder.frames()[1];
    const harness::RecordedFrame& frame2 = recorder.frames()[2];
    if (c.shown_scanline < 0) {
      EXPECT_TRUE(frame1.dac_changes.empty()) << c.scanline;
      EXPECT_EQ(frame2.dac[0], (DacEntry{63, 0, 0})) << c.scanline;
    } else {
      ASSERT_EQ(frame1.dac_changes.size(), 1u) << c.scanline;
      EXPECT_EQ(frame1.dac_changes[0].scanline, c.shown_scanline);
      EXPECT_EQ(frame1.dac_changes[0].x, c.shown_x);
      EXPECT_EQ(frame1.DacAt(0, c.shown_scanline + 1), (DacEntry{63, 0, 0}));
      if (c.shown_scanline > 0) {
        EXPECT_EQ(frame1.DacAt(0, c.shown_scanline - 1), (DacEntry{0, 0, 0}));
      }
    }
  }
}

// A DAC entry written as the program writes it (four OUTs) shows where the beam is at its blue
// OUT, whenever the status was read last: in the same blanking, lines before, a frame before or
// never; with the shortcuts as one by one.
TEST(VgaCard, DacEntriesShowWhereTheBeamIsWhateverWasReadBefore) {
  struct Case {
    const char* what;
    Dots read_at;  // 0: no status read
    Dots write_at;
  };
  constexpr Dots kLine = kDotsPerScanline;
  const Case cases[] = {
      {"the blanking just read", kLine * 120 + 730, kLine * 120 + 760},
      {"the blue OUT in the next line", kLine * 120 + 730, kLine * 120 + 850},
      {"lines after the read", kLine * 120 + 730, kLine * 133 + 200},
      {"in the last displayed line", kLine * 399 + 100, kLine * 399 + 500},
      {"a frame after the read", kLine * 120 + 730, kDotsPerFrame + kLine * 120 + 760},
      {"with no read before", 0, kLine * 250 + 10},
  };
  for (const Case& c : cases) {
    std::vector<DacChange> changes[2];
    for (const bool shortcuts : {true, false}) {
      FreeRunningPacer pacer;
      Machine pc(pacer);
      harness::FrameRecorder recorder;
      pc.AddFrameSink(recorder);
      pc.SetShortcuts(shortcuts);
      if (c.read_at != 0) {
        pc.Spend(c.read_at);
        pc.In(kInputStatusPort);
      }
      pc.Spend(c.write_at - pc.now());
      pc.WriteDacEntry(0, 63, 0, 0);
      pc.Spend(kDotsPerFrame * 2);
      for (const harness::RecordedFrame& frame : recorder.frames()) {
        changes[shortcuts].insert(changes[shortcuts].end(), frame.dac_changes.begin(), frame.dac_changes.end());
      }
    }
    ASSERT_EQ(changes[false].size(), 1u) << c.what;
    EXPECT_EQ(changes[true], changes[false]) << c.what;
  }
}

TEST(VgaCard, FramesCarryTextCursorAndBlinkPhases) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  harness::FrameRecorder recorder;
  pc.AddFrameSink(recorder);
  const std::uint8_t cell[2] = {'A', 0x8F};
  pc.WriteTextMemory(2 * (3 * 80 + 4), cell, 2);
  pc.video_bios().SetCursorPosition(4, 3);
  pc.Spend(kDotsPerFrame * 64);
  const auto& frames = recorder.frames();
  ASSERT_GE(frames.size(), 64u);
  EXPECT_EQ(frames[0].character(5, 4), 'A');
  EXPECT_EQ(frames[0].attribute(5, 4), 0x8F);
  EXPECT_EQ(frames[0].cursor_cell, 3 * 80 + 4);
  EXPECT_TRUE(frames[0].cursor_enabled);
  EXPECT_EQ(frames[0].cursor_start, 13);
  EXPECT_EQ(frames[0].cursor_end, 14);
  for (std::size_t n = 0; n < 64; ++n) {
    EXPECT_EQ(frames[n].number, n);
    EXPECT_EQ(frames[n].start_time, n * kDotsPerFrame);
    EXPECT_EQ(frames[n].cursor_blink_on, n % 16 < 8) << n;
    EXPECT_EQ(frames[n].attribute_blink_on, n % 32 < 16) << n;
  }
}

TEST(VgaCard, TextMemoryWritesWrapAtItsEnd) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  const std::uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
  pc.WriteTextMemory(kTextMemoryBytes - 2, bytes, 4);
  const auto& memory = pc.card().text_memory();
  EXPECT_EQ(memory[kTextMemoryBytes - 2], 'a');
  EXPECT_EQ(memory[kTextMemoryBytes - 1], 'b');
  EXPECT_EQ(memory[0], 'c');
  EXPECT_EQ(memory[1], 'd');
  EXPECT_EQ(memory[2], 0x20);
}

TEST(VgaCard, FinalScreenShowsTextWrittenAfterTheLastFrame) {
  FreeRunningPacer pacer;
  Machine pc(pacer);
  harness::FrameRecorder recorder;
  pc.AddFrameSink(recorder);
  pc.Spend(kDotsPerFrame + kPublishOffsetInFrame + 10);
  const std::uint8_t cell[2] = {'Z', 0x0F};
  pc.WriteTextMemory(0, cell, 2);
  ASSERT_EQ(recorder.frames().size(), 2u);
  EXPECT_EQ(recorder.frames().back().character(1, 1), ' ');
  pc.PublishFinalScreen();
  ASSERT_EQ(recorder.frames().size(), 3u);
  EXPECT_EQ(recorder.frames().back().character(1, 1), 'Z');
  EXPECT_EQ(recorder.frames().back().number, 2u);
  EXPECT_TRUE(recorder.frames().back().program_ended);
  EXPECT_FALSE(recorder.frames()[1].program_ended);
}

}  // namespace
}  // namespace platform::machine::pc
