#include "platform/host/picture/vga_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host/picture/scanline_colours.h"
#include "platform/host/picture/vga_font.h"
#include "platform/machine/dac_changes.h"

namespace platform::host::picture {

namespace {

using machine::Frame;

constexpr int kBorderColour = 16;  // index of the overscan colour in a Palette

// A colour is kept as the bytes of one pixel, in memory order, in the low bytes of a word: a
// 4-byte store writes a pixel (for 3-byte pixels also the first byte of the next one, which
// is always written after it).
struct Rgb24 {
  static constexpr int kBytesPerPixel = 3;
  static std::uint32_t Pack(Rgb c) {
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
  }
};
struct Xrgb8888 {  // a little-endian 32-bit word 0xFFRRGGBB
  static constexpr int kBytesPerPixel = 4;
  static std::uint32_t Pack(Rgb c) {
    return std::uint32_t{c.blue} | std::uint32_t{c.green} << 8 | std::uint32_t{c.red} << 16 | 0xFF000000u;
  }
};

struct Rgba8888 {  // bytes red, green, blue, alpha: a canvas's image data
  static constexpr int kBytesPerPixel = 4;
  static std::uint32_t Pack(Rgb c) {
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16 | 0xFF000000u;
  }
};

struct Numbered {  // a colour number a byte (a 4-byte store writes the three pixels after it too)
  static constexpr int kBytesPerPixel = 1;
  std::uint32_t Pack(Rgb c) const {
    return numbering->NumberOf(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue);
  }
  ColourNumbering* numbering;
};

// The 16 text colours and the border as the DAC shows them at some pixel.
using Palette = std::array<std::uint32_t, 17>;

// One cell of the character row being drawn, decoded once for its 16 scanlines.
struct Cell {
  const std::uint8_t* glyph_rows;
  std::uint8_t foreground;  // as shown in this frame (the background while blinked off)
  std::uint8_t background;
  std::uint8_t cursor_colour;
  bool repeats_column_8;
};

template <typename Format>
class PaletteTracker {
 public:
  PaletteTracker(const Frame& frame, Format format) : format_(format), dac_(frame.dac) {
    for (int colour = 0; colour < 16; ++colour) {
      dac_index_[static_cast<std::size_t>(colour)] =
          machine::DacIndexOfColour(frame.attributes, colour) & frame.pel_mask;
    }
    dac_index_[kBorderColour] = frame.attributes.overscan & frame.pel_mask;
    Refresh();
  }
  void Apply(const machine::DacChange& change) {
    dac_[change.index] = change.colour;
    stale_ = true;
  }
  const Palette& palette() {
    if (stale_) Refresh();
    return palette_;
  }

 private:
  void Refresh() {
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = format_.Pack(ToRgb(dac_[dac_index_[i]]));
    stale_ = false;
  }

  Format format_;
  machine::DacTable dac_;
  std::array<std::uint8_t, 17> dac_index_{};
  Palette palette_{};
  bool stale_ = false;
};

template <typename Format>
void FillPixels(std::uint8_t* pixel, int count, std::uint32_t colour) {
  for (int i = 0; i < count; ++i, pixel += Format::kBytesPerPixel) {
    std::memcpy(pixel, &colour, Format::kBytesPerPixel);
  }
}

void DecodeCellRow(const Frame& frame, const VgaFont& font, int row, std::array<Cell, machine::kTextColumns>& cells) {
  const bool line_graphics = (frame.attributes.mode_control & machine::kModeControlLineGraphics) != 0;
  for (int column = 0; column < machine::kTextColumns; ++column) {
    const int at = machine::TextCell(column, row);
    const std::uint8_t character = frame.text[machine::CharacterOffset(at)];
    const std::uint8_t attribute = frame.text[machine::AttributeOffset(at)];
    Cell& cell = cells[static_cast<std::size_t>(column)];
    cell.glyph_rows = font.rows[character].data();
    const CellColours colours = CellColoursOf(frame, attribute);
    cell.cursor_colour = colours.foreground;
    cell.background = colours.background;
    cell.foreground = colours.hidden ? colours.background : colours.foreground;
    cell.repeats_column_8 = line_graphics && character >= 0xC0 && character <= 0xDF;
  }
}

// The 9 dots of a cell on scanline `line` of it, bit 8 leftmost.
unsigned CellDots(const Cell& cell, int line) {
  const unsigned glyph = cell.glyph_rows[line];
  return glyph << 1 | (cell.repeats_column_8 ? glyph & 1 : 0);
}

// Dots [first, end) of a cell.
template <typename Format>
void DrawDots(std::uint8_t* pixel, unsigned dots, std::uint32_t foreground, std::uint32_t background, int first,
              int end) {
  const std::uint32_t difference = foreground ^ background;
  for (int dot = first; dot < end; ++dot, pixel += Format::kBytesPerPixel) {
    const std::uint32_t colour = background ^ (difference & (0u - ((dots >> (8 - dot)) & 1u)));
    std::memcpy(pixel, &colour, sizeof colour);
  }
}

// A whole cell's 9 pixels in one colour: with 4-byte pixels two at a time (most of the bar's
// pixels are in blank cells).
template <typename Format>
void FillCell(std::uint8_t* pixel, std::uint32_t colour) {
  if constexpr (Format::kBytesPerPixel == 4) {
    const std::uint64_t two = std::uint64_t{colour} << 32 | colour;
    for (int pair = 0; pair < 4; ++pair) std::memcpy(pixel + pair * 8, &two, sizeof two);
    std::memcpy(pixel + 32, &colour, sizeof colour);
  } else {
    FillPixels<Format>(pixel, kCellWidth, colour);
  }
}

// Draws active pixels [x0, x1) of one scanline of a character row (with 3-byte pixels, and
// one byte past x1).
template <typename Format>
void DrawSpan(const std::array<Cell, machine::kTextColumns>& cells, int line, int cursor_column, const Palette& palette,
              int x0, int x1, std::uint8_t* active_row) {
  for (int column = x0 / kCellWidth; column * kCellWidth < x1; ++column) {
    const Cell& cell = cells[static_cast<std::size_t>(column)];
    unsigned dots = CellDots(cell, line);
    std::uint32_t foreground = palette[cell.foreground];
    if (column == cursor_column) {
      dots = 0x1FF;
      foreground = palette[cell.cursor_colour];
    }
    const int cell_x = column * kCellWidth;
    std::uint8_t* const pixel = active_row + cell_x * Format::kBytesPerPixel;
    const std::uint32_t background = palette[cell.background];
    if (cell_x >= x0 && cell_x + kCellWidth <= x1) {
      // Most cells are blank or a block's full line on most of their scanlines: one colour.
      if (dots == 0 || foreground == background) {
        FillCell<Format>(pixel, background);
      } else if (dots == 0x1FF) {
        FillCell<Format>(pixel, foreground);
      } else {
        DrawDots<Format>(pixel, dots, foreground, background, 0, kCellWidth);  // unrolled
      }
    } else {
      const int first = std::max(x0 - cell_x, 0);
      DrawDots<Format>(pixel + first * Format::kBytesPerPixel, dots, foreground, background, first,
                       std::min(x1 - cell_x, kCellWidth));
    }
  }
}

// Where the picture's rows go in an output `height` rows tall (at least kImageHeight): each
// output row shows the picture row under its centre, so a picture row fills one output row or
// a few adjacent ones. The picture row is drawn into the first and copied to the others.
class OutputRows {
 public:
  // `pixels` holds the output rows from `origin` on (a texture locked for part of its rows).
  OutputRows(std::uint8_t* pixels, std::size_t pitch, int height, std::size_t row_bytes, int origin = 0)
      : pixels_(pixels),
        pitch_(pitch),
        height_(height),
        row_bytes_(row_bytes),
        origin_(static_cast<std::size_t>(origin)) {}

  std::uint8_t* Row(int y) const { return pixels_ + (First(y) - origin_) * pitch_; }
  void Repeat(int y) const {
    for (std::size_t r = First(y) + 1; r < First(y + 1); ++r) {
      std::memcpy(pixels_ + (r - origin_) * pitch_, Row(y), row_bytes_);
    }
  }

 private:
  std::size_t First(int y) const { return static_cast<std::size_t>(OutputRowOf(y, static_cast<int>(height_))); }

  std::uint8_t* pixels_;
  std::size_t pitch_;
  long height_;
  std::size_t row_bytes_;
  std::size_t origin_;
};

template <typename Format>
void Render(const Frame& frame, const OutputRows& rows, ImageRows band = {}, Format format = {}) {
  const VgaFont& font = SharedVgaFont();
  constexpr int kBytes = Format::kBytesPerPixel;
  const auto in_band = [&](int y) { return y >= band.first && y < band.end; };
  const auto fill_rows = [&](int first_row, int row_count, std::uint32_t colour) {
    for (int y = std::max(first_row, band.first); y < std::min(first_row + row_count, band.end); ++y) {
      FillPixels<Format>(rows.Row(y), kImageWidth, colour);
      rows.Repeat(y);
    }
  };

  PaletteTracker<Format> colours(frame, format);
  machine::DacChangeWalker changes(frame);
  const auto apply = [&colours](const machine::DacChange& change) { colours.Apply(change); };

  changes.ShowUpTo(0, 0, apply);
  fill_rows(0, kBorderTop, colours.palette()[kBorderColour]);

  const bool cursor_shown = frame.cursor_enabled && frame.cursor_blink_on && frame.cursor_cell < machine::kTextCells;
  const int cursor_row = machine::RowOfCell(frame.cursor_cell);
  const int cursor_column = machine::ColumnOfCell(frame.cursor_cell);

  std::array<Cell, machine::kTextColumns> cells;
  int decoded_row = -1;
  for (int scanline = 0; scanline < kActiveHeight; ++scanline) {
    const int row = scanline / kCellHeight;
    const int line = scanline % kCellHeight;
    const bool cursor_line =
        cursor_shown && row == cursor_row && line >= frame.cursor_start && line <= frame.cursor_end;

    changes.ShowUpTo(scanline, 0, apply);
    if (!in_band(kBorderTop + scanline)) {
      changes.ShowUpTo(scanline, kActiveWidth, apply);
      continue;
    }
    if (row != decoded_row) {
      DecodeCellRow(frame, font, row, cells);
      decoded_row = row;
    }
    std::uint8_t* const image_row = rows.Row(kBorderTop + scanline);
    std::uint8_t* const active_row = image_row + kBorderLeft * kBytes;
    FillPixels<Format>(image_row, kBorderLeft, colours.palette()[kBorderColour]);
    // A change in the middle of the scanline shows from its pixel on.
    int x = 0;
    while (x < kActiveWidth) {
      const int span_end = std::max(x, changes.NextChangeOn(scanline, kActiveWidth));
      DrawSpan<Format>(cells, line, cursor_line ? cursor_column : -1, colours.palette(), x, span_end, active_row);
      changes.ShowUpTo(scanline, span_end, apply);
      x = span_end;
    }
    FillPixels<Format>(active_row + kActiveWidth * kBytes, kBorderRight, colours.palette()[kBorderColour]);
    rows.Repeat(kBorderTop + scanline);
  }
  fill_rows(kBorderTop + kActiveHeight, kBorderBottom, colours.palette()[kBorderColour]);
}

}  // namespace

void RenderFrame(const Frame& frame, Image& image) {
  constexpr std::size_t kStride = static_cast<std::size_t>(kImageWidth) * 3;
  if (image.width != kImageWidth || image.height != kImageHeight || image.rgb.size() != kStride * kImageHeight) {
    image.width = kImageWidth;
    image.height = kImageHeight;
    image.rgb.assign(kStride * kImageHeight, 0);
  }
  Render<Rgb24>(frame, OutputRows(image.rgb.data(), kStride, kImageHeight, kStride));
}

int OutputRowOf(int y, int height) {
  // The first output row r whose centre is in picture row y: (2r + 1) * kImageHeight >= 2y * height.
  const long excess = 2L * y * height - kImageHeight;
  return excess <= 0 ? 0 : static_cast<int>((excess + 2L * kImageHeight - 1) / (2L * kImageHeight));
}

void RenderFrameXrgb8888(const Frame& frame, std::uint8_t* pixels, int pitch, int height, ImageRows rows) {
  if (height < kImageHeight) return;
  rows.first = std::max(rows.first, 0);
  rows.end = std::min(rows.end, kImageHeight);
  if (rows.empty()) return;
  Render<Xrgb8888>(
      frame,
      OutputRows(pixels, static_cast<std::size_t>(pitch), height, kImageWidth * 4u, OutputRowOf(rows.first, height)),
      rows);
}

void RenderFrameRgba8888(const Frame& frame, std::uint8_t* pixels, ImageRows rows) {
  constexpr std::size_t kStride = static_cast<std::size_t>(kImageWidth) * 4;
  rows.first = std::max(rows.first, 0);
  rows.end = std::min(rows.end, kImageHeight);
  Render<Rgba8888>(frame, OutputRows(pixels, kStride, kImageHeight, kStride), rows);
}

void RenderFrameNumbered(const Frame& frame, std::uint8_t* pixels, ColourNumbering& numbering, ImageRows rows) {
  constexpr std::size_t kStride = kImageWidth;
  rows.first = std::max(rows.first, 0);
  rows.end = std::min(rows.end, kImageHeight);
  if (rows.empty()) return;
  Render<Numbered>(frame, OutputRows(pixels, kStride, kImageHeight, kStride), rows, Numbered{&numbering});
}

}  // namespace platform::host::picture
