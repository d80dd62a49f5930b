#include "tests/harness/frames.h"

#include <algorithm>

#include "platform/machine/attribute_registers.h"
#include "platform/machine/clock.h"

namespace harness {

double StartMs(const RecordedFrame& frame) {
  return static_cast<double>(frame.start_time) / static_cast<double>(platform::machine::kDotsPerMillisecond);
}

bool ShowsPage(const RecordedFrame& frame, pages::PageId page) {
  return std::equal(frame.text.begin(), frame.text.end(), pages::PageStore[page].begin());
}

std::string TextAt(const RecordedFrame& frame, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(frame.character(c, row));
  return text;
}

bool IsBlankScreen(const RecordedFrame& frame, std::uint8_t attribute) {
  for (std::size_t i = 0; i < frame.text.size(); i += 2) {
    if (frame.text[i] != ' ' || frame.text[i + 1] != attribute) return false;
  }
  return true;
}

int CursorColumn(const RecordedFrame& frame) { return frame.cursor_cell % 80 + 1; }
int CursorRow(const RecordedFrame& frame) { return frame.cursor_cell / 80 + 1; }

std::array<DacEntry, 16> ShownColours(const RecordedFrame& frame) {
  std::array<DacEntry, 16> colours;
  for (int i = 0; i < 16; ++i) {
    colours[static_cast<std::size_t>(i)] = frame.dac[platform::machine::DacIndexOfColour(frame.attributes, i)];
  }
  return colours;
}

bool AllColoursBlack(const RecordedFrame& frame) {
  const auto colours = ShownColours(frame);
  return std::all_of(colours.begin(), colours.end(), [](const DacEntry& entry) { return entry == DacEntry{}; });
}

bool IsBarFrame(const RecordedFrame& frame) {
  return std::any_of(frame.dac_changes.begin(), frame.dac_changes.end(),
                     [](const platform::machine::DacChange& change) { return change.index == 0; });
}

std::size_t FindFrame(const std::vector<RecordedFrame>& frames, const std::function<bool(const RecordedFrame&)>& test,
                      std::size_t from) {
  for (std::size_t i = from; i < frames.size(); ++i) {
    if (test(frames[i])) return i;
  }
  return kNoFrame;
}

}  // namespace harness
