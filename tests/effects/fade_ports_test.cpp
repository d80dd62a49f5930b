// The order of FadePalette's accesses, against a display whose only state is a retrace that
// begins every few status reads: which reads come first, how often it waits, what it writes.

#include <gtest/gtest.h>

#include <vector>

#include "effects/palette.h"
#include "platform/dos/hardware.h"

namespace {

struct Access {
  enum Kind { kPaletteRead, kDacRead, kStatusRead, kDacWrite } kind;
  std::uint8_t index = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t status = 0;
};

// The display: a map, 256 DAC entries, and a status whose retrace bit is set for 3 of every 10 reads.
struct FakeDisplay {
  std::uint8_t map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::uint8_t dac[256][3] = {};
  int status_reads = 0;
  int retrace_phase = 0;  // the read count at which the first retrace begins, modulo 10
  std::vector<Access> log;
};
FakeDisplay display;

}  // namespace

namespace platform::dos {

std::uint8_t ReadPaletteRegister(std::uint8_t index) {
  display.log.push_back({Access::kPaletteRead, index});
  return display.map[index];
}

void ReadDacRegister(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  display.log.push_back({Access::kDacRead, index});
  red = display.dac[index][0];
  green = display.dac[index][1];
  blue = display.dac[index][2];
}

void WriteDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  display.log.push_back({Access::kDacWrite, index, red, green, blue});
  display.dac[index][0] = red;
  display.dac[index][1] = green;
  display.dac[index][2] = blue;
}

namespace {

std::uint8_t ReadInputStatus() {
  const int phase = (display.status_reads++ - display.retrace_phase + 1000) % 10;
  Access access{Access::kStatusRead};
  access.status = phase < 3 ? dos::kVerticalRetrace : 0;
  display.log.push_back(access);
  return access.status;
}

}  // namespace

std::uint8_t WaitInputStatus(std::uint8_t mask, std::uint8_t value) {
  for (;;) {
    const std::uint8_t status = ReadInputStatus();
    if ((status & mask) == value) return status;
  }
}

}  // namespace platform::dos

namespace {

struct FadeRun {
  int retraces_begun = 0;  // status reads that saw the retrace bit newly set
  std::vector<std::vector<Access>> writes_per_retrace;
  int writes_before_first_retrace = 0;
  int palette_reads = 0, dac_reads = 0;
  bool reads_after_first_wait = false;
};

FadeRun Analyse(const std::vector<Access>& log) {
  FadeRun run;
  bool previous_set = true;  // a retrace seen at the first read is one in progress, not a beginning
  bool waited = false;
  for (const Access& access : log) {
    switch (access.kind) {
      case Access::kPaletteRead:
        ++run.palette_reads;
        run.reads_after_first_wait |= waited;
        break;
      case Access::kDacRead:
        ++run.dac_reads;
        run.reads_after_first_wait |= waited;
        break;
      case Access::kStatusRead: {
        waited = true;
        const bool set = access.status != 0;
        if (set && !previous_set) {
          ++run.retraces_begun;
          run.writes_per_retrace.emplace_back();
        }
        previous_set = set;
        break;
      }
      case Access::kDacWrite:
        if (run.writes_per_retrace.empty()) {
          ++run.writes_before_first_retrace;
        } else {
          run.writes_per_retrace.back().push_back(access);
        }
        break;
    }
  }
  return run;
}

TEST(FadePalettePorts, EveryStepWritesTheSixteenMappedRegistersInMapOrderRightAfterARetraceBegins) {
  struct Case {
    const char* what;
    int retrace_phase;  // 0: the call begins inside a retrace
    bool same_colours;  // target equal to the start
  };
  const Case cases[] = {
      {"called between retraces", 5, false},
      {"called during a retrace", 0, false},
      {"target equal to the colours shown", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display = FakeDisplay{};
    display.map[9] = 3;  // not contiguous, and shared with colour 3
    display.retrace_phase = c.retrace_phase;
    effects::Palette16 target;
    for (int i = 0; i < 16; ++i) {
      for (int level = 0; level < 3; ++level) {
        display.dac[display.map[i]][level] = static_cast<std::uint8_t>(20 + i);
        target[3 * i + level] = c.same_colours ? static_cast<std::uint8_t>(20 + i) : static_cast<std::uint8_t>(40 + i);
      }
    }
    for (int level = 0; level < 3; ++level)
      target[27 + level] = static_cast<std::uint8_t>(20 + 3);  // colour 9 as its start
    effects::FadePalette(target, effects::FadeSteps);

    const FadeRun run = Analyse(display.log);
    EXPECT_EQ(run.palette_reads, 16);
    EXPECT_EQ(run.dac_reads, 16);
    EXPECT_FALSE(run.reads_after_first_wait);
    EXPECT_EQ(run.writes_before_first_retrace, 0);
    ASSERT_EQ(run.retraces_begun, 127);
    for (std::size_t step = 0; step < run.writes_per_retrace.size(); ++step) {
      const auto& writes = run.writes_per_retrace[step];
      ASSERT_EQ(writes.size(), 16u) << "step " << step + 1;
      for (std::size_t i = 0; i < 16; ++i) ASSERT_EQ(writes[i].index, display.map[i]) << "step " << step + 1;
    }
    // The last step writes the target; colour 9, written after colour 3, keeps their register.
    const auto& last = run.writes_per_retrace.back();
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(last[i].red, target[3 * i]) << "colour " << i;
    if (c.same_colours) {
      for (const auto& writes : run.writes_per_retrace) EXPECT_EQ(writes[6].red, 26);
    }
    EXPECT_EQ(display.dac[3][0], 23);
  }
}

}  // namespace
