// Time to draw one published frame into the 736x416 image (goal: 1 ms or less).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pages/page_store.h"
#include "platform/host/picture/vga_renderer.h"

namespace {

using platform::machine::DacEntry;
using platform::machine::Frame;

// A full page of varied characters and colours, the blinking cells in their shown phase.
std::unique_ptr<Frame> BusyPage() {
  auto frame = std::make_unique<Frame>();
  frame->attributes = platform::machine::Mode3AttributeRegisters();
  frame->dac = platform::machine::StandardTextModeDac();
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    frame->text[cell * 2] = static_cast<std::uint8_t>(cell * 7 + 3);
    frame->text[cell * 2 + 1] = static_cast<std::uint8_t>(cell * 13 + 1);
  }
  frame->attribute_blink_on = true;
  frame->cursor_enabled = frame->cursor_blink_on = true;
  frame->cursor_cell = 17 * 80 + 74;
  frame->cursor_start = 13;
  frame->cursor_end = 14;
  return frame;
}

void BM_RenderTextPage(benchmark::State& state) {
  const auto frame = BusyPage();
  platform::host::picture::Image image;
  for (auto _ : state) {
    platform::host::picture::RenderFrame(*frame, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(BM_RenderTextPage)->Unit(benchmark::kMicrosecond);

// The same page with a raster bar's 128 DAC writes, one per scanline.
void BM_RenderRasterBarFrame(benchmark::State& state) {
  const auto frame = BusyPage();
  for (int v = 0; v < 128; ++v) {
    frame->dac_changes[static_cast<std::size_t>(v)] = {static_cast<std::uint16_t>(136 + v), 0, 0,
                                                       DacEntry{static_cast<std::uint8_t>(v < 64 ? v : 127 - v), 0, 0}};
  }
  frame->dac_change_count = 128;
  platform::host::picture::Image image;
  for (auto _ : state) {
    platform::host::picture::RenderFrame(*frame, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(BM_RenderRasterBarFrame)->Unit(benchmark::kMicrosecond);

// The page straight into 32-bit pixels, as the window draws it into its texture.
void BM_RenderTextPageXrgb8888(benchmark::State& state) {
  const auto frame = BusyPage();
  std::vector<std::uint8_t> pixels(platform::host::picture::kImageWidth * platform::host::picture::kImageHeight * 4);
  for (auto _ : state) {
    platform::host::picture::RenderFrameXrgb8888(*frame, pixels.data(), platform::host::picture::kImageWidth * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderTextPageXrgb8888)->Unit(benchmark::kMicrosecond);

// ... and at the monitor's 4:3 shape, 562 rows, as the window's texture holds it.
void BM_RenderTextPageXrgb8888At4By3(benchmark::State& state) {
  const auto frame = BusyPage();
  constexpr int kHeight = 562;
  std::vector<std::uint8_t> pixels(platform::host::picture::kImageWidth * kHeight * 4);
  for (auto _ : state) {
    platform::host::picture::RenderFrameXrgb8888(*frame, pixels.data(), platform::host::picture::kImageWidth * 4,
                                                 kHeight);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderTextPageXrgb8888At4By3)->Unit(benchmark::kMicrosecond);

// A frame of the title's raster bar as the window draws it: the title page faded to black, 128
// scanlines of the band in DAC register 0, only the rows the band covers (and the rows it left).
void BM_RenderTitleBarRowsXrgb8888(benchmark::State& state) {
  auto frame = std::make_unique<Frame>();
  frame->attributes = platform::machine::Mode3AttributeRegisters();
  frame->text = pages::PageStore[pages::TitlePage];
  for (int v = 0; v < 128; ++v) {
    frame->dac_changes[static_cast<std::size_t>(v)] = {static_cast<std::uint16_t>(100 + v), 0, 0,
                                                       DacEntry{static_cast<std::uint8_t>(v < 64 ? v : 127 - v), 0, 0}};
  }
  frame->dac_change_count = 128;
  frame->attribute_blink_on = true;
  constexpr int kHeight = 562;
  std::vector<std::uint8_t> pixels(platform::host::picture::kImageWidth * kHeight * 4);
  const platform::host::picture::ImageRows band{100, 240};
  for (auto _ : state) {
    platform::host::picture::RenderFrameXrgb8888(*frame, pixels.data(), platform::host::picture::kImageWidth * 4,
                                                 kHeight, band);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderTitleBarRowsXrgb8888)->Unit(benchmark::kMicrosecond);

}  // namespace
