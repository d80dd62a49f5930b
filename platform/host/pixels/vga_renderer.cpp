#include "platform/host/pixels/vga_renderer.h"

#include <algorithm>
#include <array>

#include "platform/host/pixels/vga_font.h"
#include "platform/host/scanline_colours.h"

namespace platform::host::pixels {

namespace {

using machine::Frame;

constexpr std::size_t kStride = static_cast<std::size_t>(kImageWidth) * 3;
constexpr int kBorderColour = 16;  // index of the overscan colour in a Palette

// The 16 text colours and the border as the DAC shows them at some pixel.
using Palette = std::array<Rgb, 17>;

// One cell of the character row being drawn, decoded once for its 16 scanlines.
struct Cell {
  const std::uint8_t* glyph_rows;
  std::uint8_t foreground;  // as shown in this frame (the background while blinked off)
  std::uint8_t background;
  std::uint8_t cursor_colour;
  bool repeats_column_8;
};

class PaletteTracker {
 public:
  explicit PaletteTracker(const Frame& frame) : dac_(frame.dac) {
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
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = ToRgb(dac_[dac_index_[i]]);
    stale_ = false;
  }

  machine::DacTable dac_;
  std::array<std::uint8_t, 17> dac_index_{};
  Palette palette_{};
  bool stale_ = false;
};

void Put(std::uint8_t* pixel, Rgb colour) {
  pixel[0] = colour.red;
  pixel[1] = colour.green;
  pixel[2] = colour.blue;
}

void FillPixels(std::uint8_t* pixel, int count, Rgb colour) {
  for (int i = 0; i < count; ++i, pixel += 3) Put(pixel, colour);
}

void FillRows(Image& image, int first_row, int row_count, Rgb colour) {
  for (int y = first_row; y < first_row + row_count; ++y) {
    FillPixels(image.rgb.data() + static_cast<std::size_t>(y) * kStride, kImageWidth, colour);
  }
}

void DecodeCellRow(const Frame& frame, const VgaFont& font, int row,
                   std::array<Cell, machine::kTextColumns>& cells) {
  const bool blink_enabled = (frame.attributes.mode_control & machine::kModeControlBlink) != 0;
  const bool line_graphics = (frame.attributes.mode_control & machine::kModeControlLineGraphics) != 0;
  for (int column = 0; column < machine::kTextColumns; ++column) {
    const std::size_t offset = static_cast<std::size_t>((row * machine::kTextColumns + column) * 2);
    const std::uint8_t character = frame.text[offset];
    const std::uint8_t attribute = frame.text[offset + 1];
    Cell& cell = cells[static_cast<std::size_t>(column)];
    cell.glyph_rows = font.rows[character].data();
    cell.cursor_colour = attribute & 0x0F;
    if (blink_enabled) {
      cell.background = (attribute >> 4) & 0x07;
      const bool hidden = (attribute & 0x80) != 0 && !frame.attribute_blink_on;
      cell.foreground = hidden ? cell.background : cell.cursor_colour;
    } else {
      cell.background = attribute >> 4;
      cell.foreground = cell.cursor_colour;
    }
    cell.repeats_column_8 = line_graphics && character >= 0xC0 && character <= 0xDF;
  }
}

// The 9 dots of a cell on scanline `line` of it, bit 8 leftmost.
unsigned CellDots(const Cell& cell, int line) {
  const unsigned glyph = cell.glyph_rows[line];
  return glyph << 1 | (cell.repeats_column_8 ? glyph & 1 : 0);
}

// Draws active pixels [x0, x1) of one scanline of a character row.
void DrawSpan(const std::array<Cell, machine::kTextColumns>& cells, int line, int cursor_column,
              const Palette& palette, int x0, int x1, std::uint8_t* active_row) {
  for (int column = x0 / kCellWidth; column * kCellWidth < x1; ++column) {
    const Cell& cell = cells[static_cast<std::size_t>(column)];
    unsigned dots = CellDots(cell, line);
    Rgb foreground = palette[cell.foreground];
    if (column == cursor_column) {
      dots = 0x1FF;
      foreground = palette[cell.cursor_colour];
    }
    const Rgb background = palette[cell.background];
    const int cell_x = column * kCellWidth;
    const int first = std::max(x0 - cell_x, 0);
    const int end = std::min(x1 - cell_x, kCellWidth);
    std::uint8_t* pixel = active_row + static_cast<std::size_t>(cell_x + first) * 3;
    for (int dot = first; dot < end; ++dot, pixel += 3) {
      Put(pixel, (dots >> (8 - dot)) & 1 ? foreground : background);
    }
  }
}

}  // namespace

void RenderFrame(const Frame& frame, Image& image) {
  const VgaFont& font = SharedVgaFont();
  const std::size_t size = kStride * kImageHeight;
  if (image.width != kImageWidth || image.height != kImageHeight || image.rgb.size() != size) {
    image.width = kImageWidth;
    image.height = kImageHeight;
    image.rgb.assign(size, 0);
  }

  PaletteTracker colours(frame);
  const machine::DacChange* change = frame.dac_changes.data();
  const machine::DacChange* const changes_end =
      change + std::clamp(frame.dac_change_count, 0, machine::kMaxDacChangesPerFrame);
  // Changes that show from the first pixel of `scanline` or before it.
  const auto apply_changes_up_to_start_of = [&](int scanline) {
    for (; change != changes_end &&
           (change->scanline < scanline || (change->scanline == scanline && change->x == 0));
         ++change) {
      colours.Apply(*change);
    }
  };

  apply_changes_up_to_start_of(0);
  FillRows(image, 0, kBorderTop, colours.palette()[kBorderColour]);

  const bool cursor_shown = frame.cursor_enabled && frame.cursor_blink_on &&
                            frame.cursor_cell < machine::kTextColumns * machine::kTextRows;
  const int cursor_row = frame.cursor_cell / machine::kTextColumns;
  const int cursor_column = frame.cursor_cell % machine::kTextColumns;

  std::array<Cell, machine::kTextColumns> cells;
  for (int scanline = 0; scanline < kActiveHeight; ++scanline) {
    const int row = scanline / kCellHeight;
    const int line = scanline % kCellHeight;
    if (line == 0) DecodeCellRow(frame, font, row, cells);
    const bool cursor_line =
        cursor_shown && row == cursor_row && line >= frame.cursor_start && line <= frame.cursor_end;

    apply_changes_up_to_start_of(scanline);
    std::uint8_t* const image_row =
        image.rgb.data() + static_cast<std::size_t>(kBorderTop + scanline) * kStride;
    std::uint8_t* const active_row = image_row + kBorderLeft * 3;
    FillPixels(image_row, kBorderLeft, colours.palette()[kBorderColour]);
    // A change in the middle of the scanline shows from its pixel on.
    int x = 0;
    while (x < kActiveWidth) {
      const int span_end = change != changes_end && change->scanline == scanline
                               ? std::clamp<int>(change->x, x, kActiveWidth)
                               : kActiveWidth;
      DrawSpan(cells, line, cursor_line ? cursor_column : -1, colours.palette(), x, span_end, active_row);
      for (; change != changes_end && change->scanline == scanline && change->x <= span_end; ++change) {
        colours.Apply(*change);
      }
      x = span_end;
    }
    for (; change != changes_end && change->scanline == scanline; ++change) colours.Apply(*change);
    FillPixels(active_row + kActiveWidth * 3, kBorderRight, colours.palette()[kBorderColour]);
  }
  FillRows(image, kBorderTop + kActiveHeight, kBorderBottom, colours.palette()[kBorderColour]);
}

}  // namespace platform::host::pixels
