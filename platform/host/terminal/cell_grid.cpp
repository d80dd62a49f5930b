#include "platform/host/terminal/cell_grid.h"

namespace platform::host::terminal {

namespace {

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

// A cell whose two halves each show one colour index: upper and lower. Made whole and stored
// at once: the grid is written row after row.
TerminalCell HalvesCell(std::uint8_t code, Shape shape, ColourKey upper, ColourKey lower) {
  if (shape == Shape::kLowerHalf) return TerminalCell::Of(code, lower, upper, true, true);
  if (shape == Shape::kUpperHalf || upper != lower) {
    return TerminalCell::Of(shape == Shape::kUpperHalf ? code : kUpperHalfCode, upper, lower, true, true);
  }
  if (shape == Shape::kFullBlock) return TerminalCell::Of(code, upper, 0, true, false);
  return TerminalCell::Of(code, 0, upper, false, true);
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
    const std::uint8_t code = hidden ? kSpaceCode : character;
    TerminalCell& cell = out[cell_index];
    switch (shape) {
      case Shape::kBlank: cell = HalvesCell(code, shape, colours.upper[background], colours.lower[background]); break;
      case Shape::kFullBlock: cell = HalvesCell(code, shape, colours.upper[foreground], colours.lower[foreground]); break;
      case Shape::kUpperHalf: cell = HalvesCell(code, shape, colours.upper[foreground], colours.lower[background]); break;
      case Shape::kLowerHalf: cell = HalvesCell(code, shape, colours.upper[background], colours.lower[foreground]); break;
      case Shape::kGlyph:
        cell = TerminalCell::Of(code, colours.whole[foreground], colours.whole[background], true, true);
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
