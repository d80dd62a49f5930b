#pragma once

// A picture as colour numbers: one byte a pixel into a table of at most 256 colours. A text-mode
// frame has few colours (the 16 attributes and the DAC levels a raster bar steps through), so
// each protocol gets them exactly, as PNG palette entries or sixel colour registers, and the
// encoders work on a third of the bytes. Beyond 256 a colour takes the nearest in the table.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/host/picture/image.h"
#include "platform/host/picture/vga_renderer.h"

namespace platform::host::display::terminal::graphics {

inline constexpr int kMaxColours = 256;

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;    // width * height numbers, rows from the top
  std::vector<std::uint32_t> colours;  // 0xRRGGBB by number
};

// Numbers the colours of one picture as they come (for the renderer too).
class ColourNumbers final : public picture::ColourNumbering {
 public:
  // Starts a picture whose table is `colours` (emptied).
  void Start(std::vector<std::uint32_t>& colours);
  std::uint8_t NumberOf(std::uint32_t colour) override;
  std::uint8_t NumberOf(const std::uint8_t* rgb) {
    return NumberOf(std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2]);
  }

 private:
  std::uint8_t Nearest(std::uint32_t colour) const;

  static constexpr std::size_t kSlots = 1024;  // a power of two, well above kMaxColours
  struct Slot {
    std::uint32_t colour;
    std::uint32_t picture;  // the picture the slot was filled in; older ones count as empty
    std::uint8_t number;
  };
  std::array<Slot, kSlots> slots_{};
  std::uint32_t picture_ = 0;
  std::size_t filled_ = 0;
  std::vector<std::uint32_t>* colours_ = nullptr;
};

// The end of the run of equal numbers that starts at `at` (before `end`), looked at eight at a
// time where it is long: a text-mode picture's rows are runs of one colour.
inline std::size_t RunEnd(const std::uint8_t* numbers, std::size_t at, std::size_t end) {
  const std::uint8_t value = numbers[at];
  const std::uint64_t eight = 0x0101010101010101u * value;
  std::size_t x = at + 1;
  for (std::uint64_t word; x + 8 <= end && (std::memcpy(&word, numbers + x, 8), word == eight);) x += 8;
  while (x < end && numbers[x] == value) ++x;
  return x;
}

// `image` as colour numbers into `out`.
void IndexColours(const picture::Image& image, ColourNumbers& numbers, IndexedImage& out);

}  // namespace platform::host::display::terminal::graphics
