#include "platform/host/terminal/cell_grid.h"

#include "platform/host/code_page_437.h"

namespace platform::host::terminal {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';

Rgb MeanOf(const ScanlineColours& colours, int first_scanline, int count, int colour) {
  int red = 0, green = 0, blue = 0;
  for (int line = first_scanline; line < first_scanline + count; ++line) {
    const Rgb& c = colours.text[static_cast<std::size_t>(line)][static_cast<std::size_t>(colour)];
    red += c.red;
    green += c.green;
    blue += c.blue;
  }
  const auto mean = [count](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
  return {mean(red), mean(green), mean(blue)};
}

void ResolveRow(const ScanlineColours& colours, int row, ColourDepth depth, RowColours& out) {
  const int top = row * machine::kCellScanlines;
  for (int colour = 0; colour < 16; ++colour) {
    const auto c = static_cast<std::size_t>(colour);
    out.upper[c] = KeyOf(MeanOf(colours, top, kHalfScanlines, colour), depth);
    out.lower[c] = KeyOf(MeanOf(colours, top + kHalfScanlines, kHalfScanlines, colour), depth);
    out.whole[c] = KeyOf(MeanOf(colours, top, machine::kCellScanlines, colour), depth);
  }
}

enum class Shape { kBlank, kFullBlock, kUpperHalf, kLowerHalf, kGlyph };

Shape ShapeOf(std::uint8_t character) {
  switch (character) {
    case 0x00:
    case 0x20:
    case 0xFF: return Shape::kBlank;
    case 0xDB: return Shape::kFullBlock;
    case 0xDF: return Shape::kUpperHalf;
    case 0xDC: return Shape::kLowerHalf;
    default: return Shape::kGlyph;
  }
}

// A cell whose two halves each show one colour index: upper and lower. Set field by field: the
// grid is written row after row, and a cell made elsewhere and copied in stalls the copy.
void SetHalvesCell(char32_t glyph, Shape shape, ColourKey upper, ColourKey lower, TerminalCell& cell) {
  if (shape == Shape::kLowerHalf) {
    cell.glyph = glyph;
    cell.foreground = lower;
    cell.background = upper;
    cell.uses_foreground = true;
    cell.uses_background = true;
  } else if (shape == Shape::kUpperHalf || upper != lower) {
    cell.glyph = shape == Shape::kUpperHalf ? glyph : kUpperHalfBlock;
    cell.foreground = upper;
    cell.background = lower;
    cell.uses_foreground = true;
    cell.uses_background = true;
  } else if (shape == Shape::kFullBlock) {
    cell.glyph = glyph;
    cell.foreground = upper;
    cell.background = 0;
    cell.uses_foreground = true;
    cell.uses_background = false;
  } else {
    cell.glyph = glyph;
    cell.foreground = 0;
    cell.background = upper;
    cell.uses_foreground = false;
    cell.uses_background = true;
  }
}

}  // namespace

bool ShowsSameScreen(const machine::Frame& a, const machine::Frame& b) {
  return machine::SameCellsAndColours(a, b) && a.cursor_cell == b.cursor_cell && a.cursor_enabled == b.cursor_enabled;
}
void ResolveRowCells(const machine::Frame& frame, int row, const RowColours& colours, CellGrid& out) {
  for (int column = 0; column < machine::kTextColumns; ++column) {
    const int cell_number = machine::TextCell(column, row);
    const auto cell_index = static_cast<std::size_t>(cell_number);
    const std::uint8_t character = frame.text[machine::CharacterOffset(cell_number)];
    const std::uint8_t attribute = frame.text[machine::AttributeOffset(cell_number)];
    const CellColours cell_colours = CellColoursOf(frame, attribute);
    const std::size_t foreground = cell_colours.foreground;
    const std::size_t background = cell_colours.background;
    const bool hidden = cell_colours.hidden;

    const Shape shape = hidden ? Shape::kBlank : ShapeOf(character);
    const char32_t glyph = hidden ? U' ' : kCodePage437[character];
    TerminalCell& cell = out[cell_index];
    switch (shape) {
      case Shape::kBlank:
        SetHalvesCell(glyph, shape, colours.upper[background], colours.lower[background], cell);
        break;
      case Shape::kFullBlock:
        SetHalvesCell(glyph, shape, colours.upper[foreground], colours.lower[foreground], cell);
        break;
      case Shape::kUpperHalf:
        SetHalvesCell(glyph, shape, colours.upper[foreground], colours.lower[background], cell);
        break;
      case Shape::kLowerHalf:
        SetHalvesCell(glyph, shape, colours.upper[background], colours.lower[foreground], cell);
        break;
      case Shape::kGlyph:
        cell.glyph = glyph;
        cell.foreground = colours.whole[foreground];
        cell.background = colours.whole[background];
        cell.uses_foreground = true;
        cell.uses_background = true;
        break;
    }
  }
}

void ResolveCells(const machine::Frame& frame, const ScanlineColours& colours, ColourDepth depth, CellGrid& out) {
  RowColours row_colours;
  for (int row = 0; row < machine::kTextRows; ++row) {
    ResolveRow(colours, row, depth, row_colours);
    ResolveRowCells(frame, row, row_colours, out);
  }
}

}  // namespace platform::host::terminal
