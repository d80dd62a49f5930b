// Machine::Restart, which a seek back runs the program again after: the PC as a fresh one is,
// whatever state the run left it in, with the host side (keys, sinks) kept.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/machine.h"
#include "tests/harness/fake_host.h"
#include "tests/harness/program_run.h"

namespace {

using platform::machine::Frame;
using platform::machine::KeystrokeForCharacter;
using platform::machine::Milliseconds;

TEST(MachineRestart, IsThePcAsAtPowerOnWithTheHostSideKept) {
  // Stopped in the introduction with keys waiting in the BIOS buffer (one more than it holds:
  // a beep) and a break noted.
  platform::machine::FreeRunningPacer pacer;
  platform::machine::pc::Machine used(pacer);
  harness::FakeHost host(used);
  harness::FrameProbe probe;
  used.AddFrameSink(probe);
  used.keys().Press(KeystrokeForCharacter('x'), Milliseconds(17'000));
  for (int i = 0; i < 16; ++i) used.keys().Press(KeystrokeForCharacter('5'), Milliseconds(25'500));
  used.keys().PressBreak(Milliseconds(25'600));
  harness::RunProgramUntil(used, host, 26'000);
  ASSERT_GT(used.beep_count(), 0u);
  used.Restart();

  platform::machine::pc::Machine fresh(pacer);
  EXPECT_EQ(used.now(), fresh.now());
  EXPECT_EQ(used.frames_published(), fresh.frames_published());
  EXPECT_EQ(used.beep_count(), 0u);
  EXPECT_FALSE(used.TakeBreak());
  for (std::uint16_t offset = 0; offset < 256; ++offset)
    ASSERT_EQ(used.bios_data_area().byte(offset), fresh.bios_data_area().byte(offset)) << offset;
  EXPECT_EQ(used.card().text_memory(), fresh.card().text_memory());
  for (int entry = 0; entry < 256; ++entry) {
    ASSERT_EQ(used.card().dac().entry(entry), fresh.card().dac().entry(entry)) << entry;
  }
  // The program runs from its start as on the fresh machine, frame for frame.
  std::vector<std::array<std::uint8_t, platform::machine::kTextPageBytes>> texts[2];
  int which = 0;
  probe.on_frame = [&](const Frame& frame) { texts[which].push_back(frame.text); };
  for (platform::machine::pc::Machine* machine : {&used, &fresh}) {
    if (machine == &fresh) {
      which = 1;
      fresh.AddFrameSink(probe);
    }
    harness::FakeHost machine_host(*machine);
    machine->keys().Clear();
    harness::RunProgramUntil(*machine, machine_host, 2'000);
  }
  EXPECT_EQ(texts[0], texts[1]);
}

TEST(MachineRestart, EnablesInterruptsAgainWhenStoppedInsideARasterBarFrame) {
  platform::machine::FreeRunningPacer pacer;
  platform::machine::pc::Machine machine(pacer);
  harness::FakeHost host(machine);
  harness::RunProgramUntil(machine, host, 17'505);  // within the displayed part of a bar frame, interrupts masked
  machine.Restart();
  machine.keys().Press(KeystrokeForCharacter('x'), 0);
  harness::RunProgramUntil(machine, host, 200);
  EXPECT_EQ(machine.keyboard_buffer().Count(), 1) << "the key enters the BIOS buffer at once, as on a fresh PC";
}

}  // namespace
