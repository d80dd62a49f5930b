// What drawing one frame costs the terminal back end in place: at speed 1 a frame is drawn
// after a sleep of about 14 ms, in which other processes have had the core, so the drawing finds
// its data and code out of the caches. Each frame here is drawn after such a sleep (or, with
// --evict MB, after that much memory has been written over instead, for a cache simulator), and
// the time of the drawing alone is taken. Prints the median and the quartiles per
// kind of frame, in microseconds, and the bytes per frame.
//
// usage: terminal_bench_cold [--frames N] [--evict MB | --warm] [--only bar|title|menu]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal/show_frames.h"
#include "pages/page_store.h"
#include "platform/host/display/terminal/cell_screen.h"
#include "platform/machine/frame.h"

namespace platform::host::display::terminal {
namespace {

// The wall clock, which the vDSO reads without entering the kernel (the thread's CPU clock takes
// a system call, over a microsecond here, which itself disturbs the caches); a frame that was
// preempted meanwhile lands in the top quartile, away from the median.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Options {
  int frames = 300;
  std::size_t evict_bytes = 0;
  bool warm = false;           // no pause at all: the figures to compare with
  const char* only = nullptr;  // one kind of frame: bar, title or menu
};

bool Wanted(const Options& options, const char* kind) {
  return options.only == nullptr || std::strcmp(options.only, kind) == 0;
}

// Where the caches are to be made cold without a sleep: memory written over.
std::vector<unsigned char>& EvictionBuffer(const Options& options) {
  static std::vector<unsigned char> buffer(options.evict_bytes);
  return buffer;
}

void BetweenFrames(const Options& options) {
  if (options.warm) return;
  if (options.evict_bytes == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(14));
    return;
  }
  std::vector<unsigned char>& buffer = EvictionBuffer(options);
  for (std::size_t at = 0; at < buffer.size(); at += 64) buffer[at] = static_cast<unsigned char>(buffer[at] + 1);
}

struct Figures {
  std::vector<double> micros;
  std::size_t bytes = 0;
};

void Report(const char* name, Figures& figures) {
  std::sort(figures.micros.begin(), figures.micros.end());
  const auto at = [&](double share) {
    return figures.micros[static_cast<std::size_t>(share * static_cast<double>(figures.micros.size() - 1))];
  };
  std::printf("%-34s median %7.1f us  (quartiles %6.1f - %6.1f)  %6zu bytes/frame\n", name, at(0.5), at(0.25), at(0.75),
              figures.bytes / figures.micros.size());
}

// Draws `next(frame, k)` for k = 0..frames-1 after a first full frame, each after a cold pause.
template <typename Next>
Figures Run(const Options& options, machine::Frame& frame, ScreenWriter::Repeat repeat, Next next) {
  CellScreen screen(ColourDepth::kTrueColour);
  screen.writer().SetRepeat(repeat);
  std::string out;
  screen.Draw(frame, out);
  Figures figures;
  figures.micros.reserve(static_cast<std::size_t>(options.frames));
  for (int k = 0; k < options.frames; ++k) {
    BetweenFrames(options);
    // Made after the pause: the frame the back end takes has just been published, on this thread.
    next(frame, k);
    ++frame.number;
    const std::int64_t start = NowNs();
    out.clear();
    screen.Draw(frame, out);
    const std::int64_t end = NowNs();
    figures.micros.push_back(static_cast<double>(end - start) / 1000.0);
    figures.bytes += out.size();
  }
  return figures;
}

void RasterBar(const Options& options) {
  auto frame = PageFrame(pages::TitlePage);
  std::vector<int> tops(128);
  for (std::size_t i = 0; i < tops.size(); ++i)
    tops[i] = static_cast<int>((std::sin(static_cast<double>(i) * M_PI / 64) + 1) * 135);
  Figures figures = Run(options, *frame, ScreenWriter::Repeat::kAscii,
                        [&](machine::Frame& f, int k) { BarFrame(f, tops[static_cast<std::size_t>(k % 128)]); });
  Report("raster bar, 24-bit, ASCII repeats", figures);
}

void Fade(const Options& options, pages::PageId page, const char* name) {
  auto frame = PageFrame(page);
  const machine::DacTable standard = machine::StandardTextModeDac();
  constexpr int kSteps = 64;
  Figures figures = Run(options, *frame, ScreenWriter::Repeat::kAscii, [&](machine::Frame& f, int k) {
    const int step = k % kSteps + 1;
    for (int colour = 0; colour < 16; ++colour) {
      const std::uint8_t index = machine::DacIndexOfColour(f.attributes, colour);
      const machine::DacEntry& from = standard[index];
      const auto scale = [&](std::uint8_t level) { return static_cast<std::uint8_t>(level * step / kSteps); };
      f.dac[index] = {scale(from.red), scale(from.green), scale(from.blue)};
    }
  });
  Report(name, figures);
}

}  // namespace
}  // namespace platform::host::display::terminal

int main(int argc, char** argv) {
  using namespace platform::host::display::terminal;
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      options.frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--evict") == 0 && i + 1 < argc) {
      options.evict_bytes = static_cast<std::size_t>(std::atoi(argv[++i])) << 20;
    } else if (std::strcmp(argv[i], "--warm") == 0) {
      options.warm = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      options.only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: terminal_bench_cold [--frames N] [--evict MB | --warm] [--only bar|title|menu]\n");
      return 2;
    }
  }
  if (options.frames < 1) options.frames = 1;
  if (Wanted(options, "bar")) RasterBar(options);
  if (Wanted(options, "title")) Fade(options, ::pages::TitlePage, "title fade-in, 24-bit, ASCII repeats");
  if (Wanted(options, "menu")) Fade(options, ::pages::MenuPage, "menu fade-in, 24-bit, ASCII repeats");
  return 0;
}
