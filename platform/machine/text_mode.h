#pragma once

// The screen of the 80x25 colour text mode: 2000 cells row by row from the top left, each two
// bytes of text memory, the character (code page 437) and then its attribute; 9x16 dots a cell.
// Columns and rows count from 0 here; the console's 1-based positions convert at its edge.

#include <cstddef>

namespace platform::machine {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCells = kTextColumns * kTextRows;  // 2,000
inline constexpr int kTextPageBytes = kTextCells * 2;        // 4,000
inline constexpr int kTextRowBytes = kTextColumns * 2;       // 160
inline constexpr int kCellScanlines = 16;

// The cell at `column`, `row`.
constexpr int TextCell(int column, int row) { return row * kTextColumns + column; }
constexpr int ColumnOfCell(int cell) { return cell % kTextColumns; }
constexpr int RowOfCell(int cell) { return cell / kTextColumns; }
// Where a cell's character and attribute bytes lie, from the start of the page.
constexpr std::size_t CharacterOffset(int cell) { return static_cast<std::size_t>(cell) * 2; }
constexpr std::size_t AttributeOffset(int cell) { return CharacterOffset(cell) + 1; }

}  // namespace platform::machine
