// How fast the emulated PC runs the two loops the presentation spends its time in:
//  - a fade: 127 frames, each waiting for the retrace and writing 16 DAC registers;
//  - a raster-bar frame: wait for the retrace, count 270 scanlines by their blankings and write
//    DAC register 0 in 128 of them;
//  - the same frame as the presentation has it: the scanlines above the band counted in one
//    counted loop, then the band's 128 scanlines each with its write in the blanking.
// Free-running, reported as virtual seconds per host CPU second ("x_real_time"). In real time
// at speed 1, reported as host CPU seconds per virtual second over 10 s ("cpu_per_virtual_s"),
// the frames published to nobody, or ("published") to a latest-frame slot whose reader, told of
// each changed frame on the program thread as the terminal's is, takes it and keeps a copy of
// what it shows: the cost of a frame apart from drawing and writing it. "*/after_sleep"
// times a published raster-bar frame's emulation alone, median over 300, after a sleep of a
// display frame as at speed 1 ("us_after_sleep": caches and branch predictors cold) and back to
// back ("us_back_to_back").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dos/hardware.h"
#include "platform/dos/host_link.h"
#include "platform/dos/start.h"
#include "platform/host/run/real_time_pacer.h"
#include "platform/machine/latest_frame_slot.h"
#include "platform/machine/pc/machine.h"

namespace {

using platform::dos::kDisplayInactive;
using platform::dos::kVerticalRetrace;
using platform::dos::WaitInputStatus;

void WaitForRetraceStart() {
  WaitInputStatus(kVerticalRetrace, 0);
  WaitInputStatus(kVerticalRetrace, kVerticalRetrace);
}

void FadeLoop() {
  for (int step = 1; step <= 127; ++step) {
    WaitForRetraceStart();
    for (int i = 0; i < 16; ++i) {
      const auto level = static_cast<std::uint8_t>(63 - step / 2);
      platform::dos::WriteDacRegister(static_cast<std::uint8_t>(i), level, level, level);
    }
  }
}

void BarFrame() {
  WaitForRetraceStart();
  WaitInputStatus(kVerticalRetrace, 0);
  platform::dos::MaskInterrupts();
  for (int line = 0; line < 270; ++line) {
    WaitInputStatus(kDisplayInactive, 0);
    WaitInputStatus(kDisplayInactive, kDisplayInactive);
    if (line >= 136 && line < 264) platform::dos::WriteDacRegister(0, static_cast<std::uint8_t>(line & 63), 0, 0);
  }
  platform::dos::WriteDacRegister(0, 0, 0, 0);
  platform::dos::UnmaskInterrupts();
}

void CountedBarFrame() {
  WaitForRetraceStart();
  WaitInputStatus(kVerticalRetrace, 0);
  platform::dos::MaskInterrupts();
  platform::dos::WaitInputStatusRises(kDisplayInactive, 136);
  for (int line = 0; line < 128; ++line) {
    WaitInputStatus(kDisplayInactive, kDisplayInactive);
    platform::dos::WriteDacRegister(0, static_cast<std::uint8_t>(line < 64 ? line : 127 - line), 0, 0);
    WaitInputStatus(kDisplayInactive, 0);
  }
  platform::dos::UnmaskInterrupts();
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <void (*Loop)()>
void FreeRunning(benchmark::State& state) {
  platform::machine::FreeRunningPacer pacer;
  platform::machine::pc::Machine pc(pacer);
  platform::dos::HostLink host;  // runs no child
  platform::dos::AttachMachine(pc, host);
  const platform::machine::Dots start = pc.now();
  const double cpu_start = ProcessCpuSeconds();
  for (auto _ : state) Loop();
  const double virtual_seconds = static_cast<double>(pc.now() - start) / platform::machine::kDotClockHz;
  state.counters["x_real_time"] = virtual_seconds / (ProcessCpuSeconds() - cpu_start);
}

// Takes each changed frame as it is published and keeps what it shows, as a display does.
class CopyingReader final : public platform::machine::FrameWaker {
 public:
  explicit CopyingReader(platform::machine::LatestFrameSlot& slot) : slot_(slot) {}
  void WakeForFrame() override {
    if (const platform::machine::Frame* frame = slot_.TakeNewer()) platform::machine::CopyFrame(*frame, *shown_);
  }

 private:
  platform::machine::LatestFrameSlot& slot_;
  std::unique_ptr<platform::machine::Frame> shown_ = std::make_unique<platform::machine::Frame>();
};

template <void (*Loop)(), bool kPublished>
void RealTime(benchmark::State& state) {
  for (auto _ : state) {
    platform::host::run::RealTimePacer pacer(1.0);
    platform::machine::pc::Machine pc(pacer);
    platform::machine::LatestFrameSlot slot;
    CopyingReader reader(slot);
    if (kPublished) {
      slot.SetWaker(&reader, false);
      pc.AddFrameSink(slot);
    }
    platform::dos::HostLink host;  // runs no child
    platform::dos::AttachMachine(pc, host);
    const platform::machine::Dots start = pc.now();
    const double cpu_start = ProcessCpuSeconds();
    while (pc.now() - start < platform::machine::Milliseconds(10'000)) Loop();
    const double virtual_seconds = static_cast<double>(pc.now() - start) / platform::machine::kDotClockHz;
    state.counters["cpu_per_virtual_s"] = (ProcessCpuSeconds() - cpu_start) / virtual_seconds;
  }
}

constexpr std::chrono::nanoseconds kDisplayFrame{14'268'000};

template <void (*Loop)()>
void AfterSleep(benchmark::State& state) {
  platform::machine::FreeRunningPacer pacer;
  platform::machine::pc::Machine pc(pacer);
  platform::machine::LatestFrameSlot slot;
  CopyingReader reader(slot);
  slot.SetWaker(&reader, false);
  pc.AddFrameSink(slot);
  platform::dos::HostLink host;  // runs no child
  platform::dos::AttachMachine(pc, host);

  const auto median_of_frames = [](bool sleep_first) {
    std::vector<double> microseconds;
    microseconds.reserve(300);
    auto due = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 300; ++frame) {
      if (sleep_first) std::this_thread::sleep_until(due += kDisplayFrame);
      const auto start = std::chrono::steady_clock::now();
      Loop();
      microseconds.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(microseconds.begin(), microseconds.begin() + 150, microseconds.end());
    return microseconds[150];
  };
  for (auto _ : state) {
    state.counters["us_after_sleep"] = median_of_frames(true);
    state.counters["us_back_to_back"] = median_of_frames(false);
  }
}

BENCHMARK(FreeRunning<FadeLoop>)->Name("FadeLoop/free_running")->Unit(benchmark::kMillisecond);
BENCHMARK(FreeRunning<BarFrame>)->Name("BarFrame/free_running")->Unit(benchmark::kMillisecond);
BENCHMARK(FreeRunning<CountedBarFrame>)->Name("CountedBarFrame/free_running")->Unit(benchmark::kMillisecond);
BENCHMARK(RealTime<FadeLoop, false>)->Name("FadeLoop/real_time_10s")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RealTime<BarFrame, false>)->Name("BarFrame/real_time_10s")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RealTime<FadeLoop, true>)->Name("FadeLoop/real_time_published_10s")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RealTime<BarFrame, true>)->Name("BarFrame/real_time_published_10s")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(AfterSleep<BarFrame>)->Name("BarFrame/after_sleep")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(AfterSleep<CountedBarFrame>)->Name("CountedBarFrame/after_sleep")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
