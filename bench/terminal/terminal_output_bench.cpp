// Terminal bytes and host time per frame for the frames the show makes most: a fade step of a
// full page, a raster-bar frame behind the black title, and a still page. Counters:
// bytes_per_frame (what the terminal has to take) and the time per frame. The raster-bar frame is
// also timed as the show draws it at speed 1, after a display frame's sleep: at once, with three
// frames drawn first, and back to back (medians over 300 frames, microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal/show_frames.h"
#include "pages/page_store.h"
#include "platform/host/display/terminal/cell_resolver.h"
#include "platform/host/display/terminal/screen_writer.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {
namespace {

constexpr int kFadeSteps = 127;

// The 16 text colours at `step` of a fade from the standard colours to black.
void FadeTo(machine::Frame& frame, int step) {
  const machine::DacTable standard = machine::StandardTextModeDac();
  for (int colour = 0; colour < 16; ++colour) {
    const std::uint8_t index = machine::DacIndexOfColour(frame.attributes, colour);
    const auto scale = [&](std::uint8_t level) {
      return static_cast<std::uint8_t>(level * (kFadeSteps - step) / kFadeSteps);
    };
    const machine::DacEntry& from = standard[index];
    frame.dac[index] = {scale(from.red), scale(from.green), scale(from.blue)};
  }
}

// What the terminal back end does with a frame that differs from the one it showed.
struct Pipeline {
  explicit Pipeline(ColourDepth colour_depth) : resolver(colour_depth), border(colour_depth), writer(colour_depth) {}
  std::size_t Show(const machine::Frame& frame) {
    const RowMask rows = resolver.Resolve(frame);
    if (writer.HasSurround()) writer.SetBorder(border.Resolve(frame));
    out.clear();
    writer.Render(resolver.grid(), CursorOf(frame), out, rows);
    return out.size();
  }
  CellResolver resolver;
  BorderResolver border;
  ScreenWriter writer;
  std::string out;
};

// The first argument: bits of colour, 24, 8 (256 colours), 4 (16) or 1 (monochrome).
ColourDepth DepthOf(const benchmark::State& state) {
  switch (state.range(0)) {
    case 24: return ColourDepth::kTrueColour;
    case 4: return ColourDepth::kAnsi16;
    case 1: return ColourDepth::kMonochrome;
    default: return ColourDepth::kPalette256;
  }
}

void BM_FadeFrame(benchmark::State& state) {
  auto frame = PageFrame(static_cast<pages::PageId>(state.range(1)));
  Pipeline pipeline(DepthOf(state));
  pipeline.Show(*frame);
  std::size_t bytes = 0, frames = 0;
  int step = 0;
  for (auto _ : state) {
    step = step % kFadeSteps + 1;
    FadeTo(*frame, step);
    bytes += pipeline.Show(*frame);
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FadeFrame)
    ->ArgsProduct({{24, 8, 4, 1}, {pages::TitlePage, pages::MenuPage, pages::IntroPage, pages::CreditsPage}});

// The same where the terminal repeats ASCII characters only (tmux).
void BM_FadeFrameRepeatingAscii(benchmark::State& state) {
  auto frame = PageFrame(static_cast<pages::PageId>(state.range(1)));
  Pipeline pipeline(DepthOf(state));
  pipeline.writer.SetRepeat(ScreenWriter::Repeat::kAscii);
  pipeline.Show(*frame);
  std::size_t bytes = 0, frames = 0;
  int step = 0;
  for (auto _ : state) {
    step = step % kFadeSteps + 1;
    FadeTo(*frame, step);
    bytes += pipeline.Show(*frame);
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FadeFrameRepeatingAscii)->ArgsProduct({{24}, {pages::TitlePage, pages::MenuPage}});

// Shows `frame`, then the bar moving over it as the title moves it, one frame per iteration.
void ShowBarFrames(benchmark::State& state, Pipeline& pipeline, machine::Frame& frame) {
  pipeline.Show(frame);
  std::vector<int> table;
  table.reserve(128);
  for (int i = 0; i < 128; ++i) table.push_back(static_cast<int>((std::sin(i * M_PI / 64) + 1) * 135));
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    BarFrame(frame, table[frames % 128]);
    bytes += pipeline.Show(frame);
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void BM_RasterBarFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  Pipeline pipeline(DepthOf(state));
  ShowBarFrames(state, pipeline, *frame);
}
BENCHMARK(BM_RasterBarFrame)->Arg(24)->Arg(8)->Arg(4)->Arg(1);

void BM_RasterBarFrameRepeatingAscii(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  Pipeline pipeline(DepthOf(state));
  pipeline.writer.SetRepeat(ScreenWriter::Repeat::kAscii);
  ShowBarFrames(state, pipeline, *frame);
}
BENCHMARK(BM_RasterBarFrameRepeatingAscii)->Arg(24);

// The bar in a 120x40 terminal, whose surround shows the band too.
void BM_RasterBarFrameWithSurround(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  Pipeline pipeline(DepthOf(state));
  pipeline.writer.SetOrigin(20, 7);
  pipeline.writer.SetTerminalSize(120, 40);
  ShowBarFrames(state, pipeline, *frame);
}
BENCHMARK(BM_RasterBarFrameWithSurround)->Arg(24)->Arg(8)->Arg(4)->Arg(1);

// 24-bit, ASCII repeats as under tmux. After a sleep the caches and branch predictors hold what
// other processes left; drawn frames train them again.
void BM_RasterBarFrameAfterSleep(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  Pipeline pipeline(ColourDepth::kTrueColour);
  pipeline.writer.SetRepeat(ScreenWriter::Repeat::kAscii);
  pipeline.Show(*frame);
  std::vector<int> table;
  table.reserve(128);
  for (int i = 0; i < 128; ++i) table.push_back(static_cast<int>((std::sin(i * M_PI / 64) + 1) * 135));
  int position = 0;
  const auto show_next = [&] {
    BarFrame(*frame, table[static_cast<std::size_t>(position++ % 128)]);
    pipeline.Show(*frame);
  };
  const auto median_microseconds = [&](bool sleep_first, int frames_first) {
    std::vector<double> microseconds;
    microseconds.reserve(300);
    auto due = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
      if (sleep_first) std::this_thread::sleep_until(due += std::chrono::nanoseconds(14'268'000));
      for (int k = 0; k < frames_first; ++k) show_next();
      const auto start = std::chrono::steady_clock::now();
      show_next();
      microseconds.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(microseconds.begin(), microseconds.begin() + 150, microseconds.end());
    return microseconds[150];
  };
  for (auto _ : state) {
    state.counters["us_after_sleep"] = median_microseconds(true, 0);
    state.counters["us_after_sleep_and_3_frames"] = median_microseconds(true, 3);
    state.counters["us_back_to_back"] = median_microseconds(false, 0);
  }
}
BENCHMARK(BM_RasterBarFrameAfterSleep)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StillFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::MenuPage);
  Pipeline pipeline(DepthOf(state));
  pipeline.Show(*frame);
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    frame->number++;
    bytes += pipeline.Show(*frame);
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_StillFrame)->Arg(24)->Arg(8)->Arg(4)->Arg(1);

}  // namespace
}  // namespace platform::host::display::terminal
