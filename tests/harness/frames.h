#pragma once

// Questions that scenario tests ask of recorded frames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pages/page_store.h"
#include "tests/harness/frame_recorder.h"

namespace harness {

using platform::machine::DacEntry;

inline constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

// Virtual milliseconds at the start of the frame's first displayed scanline.
double StartMs(const RecordedFrame& frame);
// The frame's text buffer is exactly the page.
bool ShowsPage(const RecordedFrame& frame, pages::PageId page);
// `length` characters from (column, row), 1-based.
std::string TextAt(const RecordedFrame& frame, int column, int row, int length);
// Every cell a blank in `attribute`.
bool IsBlankScreen(const RecordedFrame& frame, std::uint8_t attribute);
// Cursor position, 1-based.
int CursorColumn(const RecordedFrame& frame);
int CursorRow(const RecordedFrame& frame);

// The 16 text colours as displayed scanline 0 shows them, through the frame's attribute map.
std::array<DacEntry, 16> ShownColours(const RecordedFrame& frame);
bool AllColoursBlack(const RecordedFrame& frame);
// DAC register 0 was rewritten while the frame was displayed: a raster bar frame.
bool IsBarFrame(const RecordedFrame& frame);

// Index of the first frame from `from` on that satisfies `test`, or kNoFrame.
std::size_t FindFrame(const std::vector<RecordedFrame>& frames, const std::function<bool(const RecordedFrame&)>& test,
                      std::size_t from = 0);

}  // namespace harness
