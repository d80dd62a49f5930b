// Terminal bytes and host time per changed frame when the screen goes as the VGA picture: the
// renderer, the fit into 80x25 cells of 9x18 pixels, and the encoding, for kitty graphics,
// sixels and inline PNGs, on the raster bar behind the black title (each frame the next of the
// bar's table, as the show makes them) and on the menu. Each as whole pictures and as the
// changed rows only (the bar), as the terminal display sends them.
// Counter: bytes_per_frame. (A frame that looks like the one shown is never sent.)

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/terminal/show_frames.h"
#include "pages/page_store.h"
#include "platform/host/display/terminal/graphics/indexed_image.h"
#include "platform/host/display/terminal/graphics/kitty_image.h"
#include "platform/host/display/terminal/graphics/picture_scale.h"
#include "platform/host/display/terminal/graphics/picture_sender.h"
#include "platform/host/display/terminal/graphics/png_writer.h"
#include "platform/host/display/terminal/graphics/sixel_image.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal::graphics {
namespace {

constexpr PicturePlace kPlace{0, 0, 9, 18};
constexpr PictureProtocol kProtocols[] = {PictureProtocol::kKitty, PictureProtocol::kSixel,
                                          PictureProtocol::kInlineImages};

std::vector<int> BarTable() {
  std::vector<int> table;
  table.reserve(128);
  for (int i = 0; i < 128; ++i) table.push_back(static_cast<int>((std::sin(i * M_PI / 64) + 1) * 135));
  return table;
}

// range(0): the protocol; range(1): 1 for the changed rows only, 0 for whole pictures.
void BM_PictureRasterBarFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  auto before = PageFrame(pages::TitlePage);
  PictureSender sender(kProtocols[state.range(0)]);
  const bool changed_rows = state.range(1) != 0;
  const std::vector<int> table = BarTable();
  std::string out;
  out.reserve(1 << 20);
  BarFrame(*before, table[0]);
  sender.Append(*before, nullptr, kPlace, out);
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    BarFrame(*frame, table[(frames + 1) % 128]);
    out.clear();
    sender.Append(*frame, changed_rows ? before.get() : nullptr, kPlace, out);
    bytes += out.size();
    machine::CopyFrame(*frame, *before);
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_PictureRasterBarFrame)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_PictureMenuFrame(benchmark::State& state) {
  auto frame = PageFrame(pages::MenuPage);
  PictureSender sender(kProtocols[state.range(0)]);
  std::string out;
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    out.clear();
    sender.Append(*frame, nullptr, kPlace, out);
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_PictureMenuFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Where a raster-bar frame's time goes, for the band of rows that changed from the frame
// before: 0 rendering them as colour numbers, 1 fitting them, 2 the PNG, 3 its base64, 4 the
// sixels, 5 finding the band.
void BM_PictureRasterBarPhases(benchmark::State& state) {
  auto frame = PageFrame(pages::TitlePage);
  auto before = PageFrame(pages::TitlePage);
  const std::vector<int> table = BarTable();
  BarFrame(*before, table[20]);
  BarFrame(*frame, table[21]);
  PictureScaler scaler;
  scaler.SetSizes(picture::kImageWidth, picture::kImageHeight, kPlace.cell_width * 80, kPlace.cell_height * 25);
  const OutputRows rows = scaler.RowsShowing(picture::ChangedImageRows(*frame, *before));
  const picture::ImageRows picture_rows = scaler.PictureRowsOf(rows);
  ColourNumbers numbers;
  IndexedImage band;
  numbers.Start(band.colours);
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(picture::kImageWidth) * picture::kImageHeight);
  picture::RenderFrameNumbered(*frame, picture.data(), numbers, picture_rows);
  band.width = scaler.width();
  band.height = rows.end - rows.first;
  band.pixels.resize(static_cast<std::size_t>(band.width) * band.height);
  const std::uint8_t black = numbers.NumberOf(0u);
  scaler.Scale(picture.data(), rows, black, band.pixels.data());
  PngWriter png;
  SixelEncoder sixel;
  const std::vector<std::uint8_t> encoded = png.Encode(band);
  std::vector<std::uint32_t> colours;
  std::string out;
  for (auto _ : state) {
    out.clear();
    switch (state.range(0)) {
      case 0:
        numbers.Start(colours);
        picture::RenderFrameNumbered(*frame, picture.data(), numbers, picture_rows);
        break;
      case 1: scaler.Scale(picture.data(), rows, black, band.pixels.data()); break;
      case 2: benchmark::DoNotOptimize(png.Encode(band).data()); break;
      case 3: AppendBase64(encoded.data(), encoded.size(), out); break;
      case 4: sixel.Append(band, out); break;
      case 5: benchmark::DoNotOptimize(picture::ChangedImageRows(*frame, *before)); break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = rows.end - rows.first;
}
BENCHMARK(BM_PictureRasterBarPhases)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform::host::display::terminal::graphics
