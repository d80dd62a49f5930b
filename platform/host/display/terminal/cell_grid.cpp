#include "platform/host/display/terminal/cell_grid.h"

namespace platform::host::display::terminal {

namespace {

picture::Rgb MeanOf(const picture::ScanlineColours& colours, int first_scanline, int count, int colour) {
  int red = 0, green = 0, blue = 0;
  for (int line = first_scanline; line < first_scanline + count; ++line) {
    const picture::Rgb& c = colours.text[static_cast<std::size_t>(line)][static_cast<std::size_t>(colour)];
    red += c.red;
    green += c.green;
    blue += c.blue;
  }
  const auto mean = [count](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
  return {mean(red), mean(green), mean(blue)};
}

void ResolveRow(const picture::ScanlineColours& colours, int row, ColourDepth depth, RowColours& out) {
  const int top = row * machine::kCellScanlines;
  for (int colour = 0; colour < 16; ++colour) {
    const auto c = static_cast<std::size_t>(colour);
    out.upper[c] = KeyOf(MeanOf(colours, top, kHalfScanlines, colour), depth);
    out.lower[c] = KeyOf(MeanOf(colours, top + kHalfScanlines, kHalfScanlines, colour), depth);
    out.whole[c] = KeyOf(MeanOf(colours, top, machine::kCellScanlines, colour), depth);
  }
}

enum class Shape : std::uint8_t { kBlank, kFullBlock, kUpperHalf, kLowerHalf, kGlyph };

// What each character covers of its cell, by table: looked up for every cell of a changed row.
constexpr std::array<Shape, 256> kShapes = [] {
  std::array<Shape, 256> shapes{};
  shapes.fill(Shape::kGlyph);
  shapes[0x00] = shapes[0x20] = shapes[0xFF] = Shape::kBlank;
  shapes[0xDB] = Shape::kFullBlock;
  shapes[0xDF] = Shape::kUpperHalf;
  shapes[0xDC] = Shape::kLowerHalf;
  return shapes;
}();

}  // namespace

bool ShowsSameScreen(const machine::Frame& a, const machine::Frame& b) {
  return machine::SameCellsAndColours(a, b) && a.cursor_cell == b.cursor_cell && a.cursor_enabled == b.cursor_enabled;
}

void AttributeColoursOf(const machine::Frame& frame, AttributeColours& out) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    out[static_cast<std::size_t>(attribute)] = picture::CellColoursOf(frame, static_cast<std::uint8_t>(attribute));
  }
}

void ResolveRowCells(const machine::Frame& frame, int row, const RowColours& colours,
                     const AttributeColours& attributes, CellGrid& out) {
  const std::uint8_t* text = &frame.text[machine::CharacterOffset(machine::TextCell(0, row))];
  TerminalCell* cells = &out[static_cast<std::size_t>(machine::TextCell(0, row))];
  for (int column = 0; column < machine::kTextColumns; ++column) {
    const std::uint8_t character = text[2 * column];
    const picture::CellColours& cell_colours = attributes[text[2 * column + 1]];
    const std::size_t foreground = cell_colours.foreground;
    const std::size_t background = cell_colours.background;
    const Shape shape = cell_colours.hidden ? Shape::kBlank : kShapes[character];
    const std::uint8_t code = cell_colours.hidden ? kSpaceCode : character;
    // Made whole and stored at once: the grid is written row after row.
    TerminalCell cell;
    switch (shape) {
      case Shape::kGlyph:
        cell = TerminalCell::Of(code, colours.whole[foreground], colours.whole[background], true, true);
        break;
      case Shape::kUpperHalf:
        cell = TerminalCell::Of(code, colours.upper[foreground], colours.lower[background], true, true);
        break;
      case Shape::kLowerHalf:
        cell = TerminalCell::Of(code, colours.lower[foreground], colours.upper[background], true, true);
        break;
      case Shape::kBlank:
      case Shape::kFullBlock: {
        // One colour over the cell, split into its two halves where they differ.
        const std::size_t index = shape == Shape::kBlank ? background : foreground;
        const ColourKey upper = colours.upper[index], lower = colours.lower[index];
        if (upper != lower) {
          cell = TerminalCell::Halves(upper, lower);
        } else if (shape == Shape::kBlank) {
          cell = TerminalCell::Of(code, 0, upper, false, true);
        } else {
          cell = TerminalCell::Of(code, upper, 0, true, false);
        }
        break;
      }
    }
    cells[column] = cell;
  }
}

void ResolveCells(const machine::Frame& frame, const picture::ScanlineColours& colours, ColourDepth depth,
                  CellGrid& out) {
  RowColours row_colours;
  AttributeColours attributes;
  AttributeColoursOf(frame, attributes);
  for (int row = 0; row < machine::kTextRows; ++row) {
    ResolveRow(colours, row, depth, row_colours);
    ResolveRowCells(frame, row, row_colours, attributes, out);
  }
}

}  // namespace platform::host::display::terminal
