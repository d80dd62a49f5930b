#include "platform/host/picture/frame_appearance.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/host/picture/scanline_colours.h"
#include "platform/host/picture/vga_font.h"
#include "platform/machine/dac_changes.h"
#include "platform/machine/video_timing.h"

namespace platform::host::picture {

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

constexpr std::uint32_t kBorderShown = 1u << 16;  // bit c of a set of shown colours: colour c; bit 16 the border

// The shown colours in `shown` are the same in both walks.
bool SameColours(const DacWalk& a, const DacWalk& b, const std::array<std::uint8_t, kColoursShown>& indices,
                 std::uint32_t shown) {
  for (std::size_t colour = 0; colour < indices.size(); ++colour) {
    if ((shown >> colour & 1u) != 0 && !(a.entry(indices[colour]) == b.entry(indices[colour]))) return false;
  }
  return true;
}

// For each character, the scanlines of its glyph with at least one dot (bit n: scanline n). The
// ninth column repeats the eighth or is background, so it adds no scanline.
const std::array<std::uint16_t, 256>& InkedGlyphLines() {
  static const std::array<std::uint16_t, 256> lines = [] {
    std::array<std::uint16_t, 256> inked{};
    const VgaFont& font = SharedVgaFont();
    for (std::size_t code = 0; code < inked.size(); ++code) {
      for (int line = 0; line < kCellHeight; ++line) {
        if (font.rows[code][static_cast<std::size_t>(line)] != 0) inked[code] |= static_cast<std::uint16_t>(1u << line);
      }
    }
    return inked;
  }();
  return lines;
}

// The colours each scanline of a text row can show: the border, every cell's background, and the
// foreground of a glyph on its scanlines with dots, or on all of them under a cursor (of either
// frame: the cursor is compared on its own). A blinking foreground counts in both phases.
std::array<std::uint32_t, kCellHeight> ColoursShownOnLines(const Frame& frame, int row, int cursor_a, int cursor_b) {
  const std::array<std::uint16_t, 256>& inked = InkedGlyphLines();
  std::uint32_t every_line = kBorderShown;
  std::array<std::uint16_t, 16> foreground_lines{};
  for (int column = 0; column < machine::kTextColumns; ++column) {
    const int cell = machine::TextCell(column, row);
    const std::uint8_t character = frame.text[machine::CharacterOffset(cell)];
    const CellColours colours = CellColoursOf(frame, frame.text[machine::AttributeOffset(cell)]);
    every_line |= 1u << colours.background;
    const bool under_cursor = cell == cursor_a || cell == cursor_b;
    foreground_lines[colours.foreground] |= under_cursor ? std::uint16_t{0xFFFF} : inked[character];
  }
  std::array<std::uint32_t, kCellHeight> shown;
  shown.fill(every_line);
  for (std::size_t colour = 0; colour < foreground_lines.size(); ++colour) {
    for (int line = 0; line < kCellHeight; ++line) {
      if ((foreground_lines[colour] >> line & 1u) != 0) shown[static_cast<std::size_t>(line)] |= 1u << colour;
    }
  }
  return shown;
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

ImageRows ImageBands::Bounds() const {
  return empty() ? ImageRows{0, 0} : ImageRows{bands[0].first, bands[static_cast<std::size_t>(count - 1)].end};
}

ImageRows ChangedImageRows(const Frame& a, const Frame& b) { return ChangedImageBands(a, b).Bounds(); }

ImageBands ChangedImageBands(const Frame& a, const Frame& b) {
  ImageBands changed;
  // Rows are marked top to bottom.
  const auto mark = [&changed](int first, int end) {
    if (changed.count > 0) {
      ImageRows& last = changed.bands[static_cast<std::size_t>(changed.count - 1)];
      if (first - last.end < ImageBands::kBandGap || changed.count == ImageBands::kMaxBands) {
        last.end = std::max(last.end, end);
        return;
      }
    }
    changed.bands[static_cast<std::size_t>(changed.count++)] = {first, end};
  };
  if (!(a.attributes == b.attributes) || a.pel_mask != b.pel_mask) {
    mark(0, kImageHeight);
    return changed;
  }
  std::array<std::uint8_t, kColoursShown> indices{};
  for (int colour = 0; colour < 16; ++colour) {
    indices[static_cast<std::size_t>(colour)] = machine::DacIndexOfColour(a.attributes, colour) & a.pel_mask;
  }
  indices[16] = a.attributes.overscan & a.pel_mask;
  const bool blink_differs =
      (a.attributes.mode_control & machine::kModeControlBlink) != 0 && a.attribute_blink_on != b.attribute_blink_on;
  const auto cursor_cell = [](const Frame& frame) { return frame.cursor_enabled ? int{frame.cursor_cell} : -1; };

  // The same DAC and the same changes to it (a page held, a cursor blink, text typed): every
  // scanline shows the same colours in both, and only cells, blink and cursor can differ.
  const std::span<const DacChange> changes_a = machine::DacChangesOf(a);
  const std::span<const DacChange> changes_b = machine::DacChangesOf(b);
  const bool same_colours =
      a.dac == b.dac && std::equal(changes_a.begin(), changes_a.end(), changes_b.begin(), changes_b.end());

  DacWalk walk_a(a);
  DacWalk walk_b(b);
  bool row_differs = false;
  std::array<std::uint32_t, kCellHeight> shown{};
  for (int scanline = 0; scanline < kActiveHeight; ++scanline) {
    const int row = scanline / kCellHeight;
    const int line = scanline % kCellHeight;
    if (line == 0) {
      const std::size_t offset = static_cast<std::size_t>(row * kRowBytes);
      row_differs = std::memcmp(a.text.data() + offset, b.text.data() + offset, kRowBytes) != 0 ||
                    (blink_differs && (RowHasBlinkingCells(a, row) || RowHasBlinkingCells(b, row)));
      // The same cells: the same colours shown.
      if (!row_differs && !same_colours) shown = ColoursShownOnLines(a, row, cursor_cell(a), cursor_cell(b));
    }
    bool differs = row_differs || CursorColumnOn(a, scanline) != CursorColumnOn(b, scanline);
    if (!same_colours) {
      walk_a.ToStartOf(scanline);
      walk_b.ToStartOf(scanline);
      if (scanline == 0 && !SameColours(walk_a, walk_b, indices, kBorderShown)) mark(0, kBorderTop);
      differs = differs || !SameColours(walk_a, walk_b, indices, shown[static_cast<std::size_t>(line)]);
      const auto [a_first, a_end] = walk_a.MiddleOf(scanline);
      const auto [b_first, b_end] = walk_b.MiddleOf(scanline);
      differs = differs || !std::equal(a_first, a_end, b_first, b_end);
    }
    if (differs) mark(kBorderTop + scanline, kBorderTop + scanline + 1);
  }
  if (!same_colours && !SameColours(walk_a, walk_b, indices, kBorderShown)) {
    mark(kBorderTop + kActiveHeight, kImageHeight);
  }
  return changed;
}

}  // namespace platform::host::picture
