#include "platform/host/pixels/frame_appearance.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/machine/dac_changes.h"
#include "platform/machine/video_timing.h"

namespace platform::host::pixels {

namespace {

using machine::DacChange;
using machine::Frame;

constexpr int kColoursShown = 17;  // the 16 text colours and the border
constexpr int kRowBytes = machine::kTextRowBytes;

// The DAC as one frame shows it, scanline by scanline, in the renderer's order: changes made
// before the scanline or at its first pixel count from its start; the others show in its middle.
class DacWalk {
 public:
  explicit DacWalk(const Frame& frame)
      : dac_(frame.dac),
        change_(machine::DacChangesOf(frame).data()),
        end_(change_ + machine::DacChangesOf(frame).size()) {}

  void ToStartOf(int scanline) {
    for (; change_ != end_ && machine::ShowsAt(*change_, scanline, 0); ++change_) {
      dac_[change_->index] = change_->colour;
    }
  }
  // The changes in the middle of `scanline` (after ToStartOf it), applied.
  std::pair<const DacChange*, const DacChange*> MiddleOf(int scanline) {
    const DacChange* const first = change_;
    for (; change_ != end_ && change_->scanline == scanline; ++change_) dac_[change_->index] = change_->colour;
    return {first, change_};
  }
  machine::DacEntry entry(std::uint8_t index) const { return dac_[index]; }

 private:
  machine::DacTable dac_;
  const DacChange* change_;
  const DacChange* end_;
};

bool SameColours(const DacWalk& a, const DacWalk& b, const std::array<std::uint8_t, kColoursShown>& indices) {
  return std::all_of(indices.begin(), indices.end(), [&](std::uint8_t index) { return a.entry(index) == b.entry(index); });
}

// The column of the cursor on `scanline`, or -1 where it is not drawn.
int CursorColumnOn(const Frame& frame, int scanline) {
  const int row = scanline / kCellHeight;
  const int line = scanline % kCellHeight;
  const bool shown = frame.cursor_enabled && frame.cursor_blink_on && frame.cursor_cell < machine::kTextCells &&
                     machine::RowOfCell(frame.cursor_cell) == row && line >= frame.cursor_start &&
                     line <= frame.cursor_end;
  return shown ? machine::ColumnOfCell(frame.cursor_cell) : -1;
}

bool RowHasBlinkingCells(const Frame& frame, int row) {
  for (int column = 0; column < machine::kTextColumns; ++column) {
    if (frame.text[machine::AttributeOffset(machine::TextCell(column, row))] & 0x80) return true;
  }
  return false;
}

}  // namespace

bool LooksTheSame(const Frame& a, const Frame& b) {
  return machine::SameCellsAndColours(a, b) && a.cursor_cell == b.cursor_cell && a.cursor_start == b.cursor_start &&
         a.cursor_end == b.cursor_end && a.cursor_enabled == b.cursor_enabled && a.cursor_blink_on == b.cursor_blink_on;
}

ImageRows ChangedImageRows(const Frame& a, const Frame& b) {
  if (!(a.attributes == b.attributes) || a.pel_mask != b.pel_mask) return {};
  std::array<std::uint8_t, kColoursShown> indices{};
  for (int colour = 0; colour < 16; ++colour) {
    indices[static_cast<std::size_t>(colour)] = machine::DacIndexOfColour(a.attributes, colour) & a.pel_mask;
  }
  indices[16] = a.attributes.overscan & a.pel_mask;
  const bool blink_differs =
      (a.attributes.mode_control & machine::kModeControlBlink) != 0 && a.attribute_blink_on != b.attribute_blink_on;

  ImageRows changed{kImageHeight, 0};
  const auto mark = [&](int first, int end) {
    changed.first = std::min(changed.first, first);
    changed.end = std::max(changed.end, end);
  };

  DacWalk walk_a(a);
  DacWalk walk_b(b);
  bool row_differs = false;
  for (int scanline = 0; scanline < kActiveHeight; ++scanline) {
    const int row = scanline / kCellHeight;
    if (scanline % kCellHeight == 0) {
      const std::size_t offset = static_cast<std::size_t>(row * kRowBytes);
      row_differs = std::memcmp(a.text.data() + offset, b.text.data() + offset, kRowBytes) != 0 ||
                    (blink_differs && (RowHasBlinkingCells(a, row) || RowHasBlinkingCells(b, row)));
    }
    walk_a.ToStartOf(scanline);
    walk_b.ToStartOf(scanline);
    const bool same_start = SameColours(walk_a, walk_b, indices);
    if (scanline == 0 && !same_start) mark(0, kBorderTop);
    const auto [a_first, a_end] = walk_a.MiddleOf(scanline);
    const auto [b_first, b_end] = walk_b.MiddleOf(scanline);
    const bool same_middle = std::equal(a_first, a_end, b_first, b_end);
    if (row_differs || !same_start || !same_middle || CursorColumnOn(a, scanline) != CursorColumnOn(b, scanline)) {
      mark(kBorderTop + scanline, kBorderTop + scanline + 1);
    }
  }
  if (!SameColours(walk_a, walk_b, indices)) mark(kBorderTop + kActiveHeight, kImageHeight);
  if (changed.empty()) return {0, 0};
  return changed;
}

}  // namespace platform::host::pixels
