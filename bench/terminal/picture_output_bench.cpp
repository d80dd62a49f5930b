// Terminal bytes and host time per changed frame when the screen goes as the VGA picture: the
// renderer, the fit into 80x25 cells of 9x18 pixels, and the encoding, for kitty graphics,
// sixels and inline PNGs, on a raster-bar frame behind the black title and on the menu.
// Counter: bytes_per_frame. (A frame that looks like the one shown is never sent.)

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/terminal/show_frames.h"
#include "pages/page_store.h"
#include "platform/host/pixels/vga_renderer.h"
#include "platform/host/terminal/graphics/inline_image.h"
#include "platform/host/terminal/graphics/kitty_image.h"
#include "platform/host/terminal/graphics/picture_scale.h"
#include "platform/host/terminal/graphics/sixel_image.h"
#include "platform/machine/frame.h"

namespace platform::host::terminal::graphics {
namespace {

enum Protocol { kKitty, kSixel, kInline };

struct Pipeline {
  std::size_t Show(const machine::Frame& frame, Protocol protocol) {
    pixels::RenderFrame(frame, picture);
    scaler.Scale(picture, 9 * machine::kTextColumns, 18 * machine::kTextRows, scaled);
    out.clear();
    switch (protocol) {
      case kKitty: AppendKittyImage(scaled, machine::kTextColumns, machine::kTextRows, out); break;
      case kSixel: sixel.Append(scaled, out); break;
      case kInline: AppendInlineImage(scaled, machine::kTextColumns, machine::kTextRows, out); break;
    }
    return out.size();
  }
  pixels::Image picture, scaled;
  PictureScaler scaler;
  SixelEncoder sixel;
  std::string out;
};

void BM_PictureRasterBarFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  Pipeline pipeline;
  std::vector<int> table;
  table.reserve(128);
  for (int i = 0; i < 128; ++i) table.push_back(static_cast<int>((std::sin(i * M_PI / 64) + 1) * 135));
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    BarFrame(*frame, table[frames % 128]);
    bytes += pipeline.Show(*frame, static_cast<Protocol>(state.range(0)));
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_PictureRasterBarFrame)->Arg(kKitty)->Arg(kSixel)->Arg(kInline)->Unit(benchmark::kMillisecond);

void BM_PictureMenuFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::MenuPage);
  Pipeline pipeline;
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    bytes += pipeline.Show(*frame, static_cast<Protocol>(state.range(0)));
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_PictureMenuFrame)->Arg(kKitty)->Arg(kSixel)->Arg(kInline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform::host::terminal::graphics
