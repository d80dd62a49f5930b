#pragma once

// Keeps published frames for tests, each without the unused part of its change
// list. A filter can limit it to the frames a test looks at.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine/frame_sink.h"

namespace harness {

using platform::machine::AttributeOffset;
using platform::machine::CharacterOffset;
using platform::machine::DacChange;
using platform::machine::DacEntry;
using platform::machine::Frame;
using platform::machine::FrameSink;
using platform::machine::FrameState;
using platform::machine::TextCell;

struct RecordedFrame : FrameState {
  std::vector<DacChange> dac_changes;

  // DAC entry `index` as displayed scanline `scanline` shows it from its first pixel.
  DacEntry DacAt(int index, int scanline) const;
  // The cell at 1-based `column`, `row`, as the console counts.
  std::uint8_t character(int column, int row) const { return text[CharacterOffset(TextCell(column - 1, row - 1))]; }
  std::uint8_t attribute(int column, int row) const { return text[AttributeOffset(TextCell(column - 1, row - 1))]; }
};

class FrameRecorder : public FrameSink {
 public:
  using Filter = std::function<bool(const Frame&)>;

  FrameRecorder() = default;
  explicit FrameRecorder(Filter filter) : filter_(std::move(filter)) {}

  void OnFrame(const Frame& frame) override;

  const std::vector<RecordedFrame>& frames() const { return frames_; }

 private:
  Filter filter_;
  std::vector<RecordedFrame> frames_;
};

}  // namespace harness
