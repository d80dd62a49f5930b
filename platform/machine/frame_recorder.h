#pragma once

// Keeps published frames for tests and recording, each without the unused part of its change
// list. A filter can limit it to the frames a test looks at.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine/frame_sink.h"

namespace platform::machine {

struct RecordedFrame {
  std::uint64_t number = 0;
  Dots start_time = 0;
  std::array<std::uint8_t, kTextPageBytes> text{};
  AttributeRegisters attributes{};
  std::uint8_t pel_mask = 0xFF;
  DacTable dac{};
  std::vector<DacChange> dac_changes;
  bool dac_changes_overflowed = false;
  std::uint16_t cursor_cell = 0;
  std::uint8_t cursor_start = 0, cursor_end = 0;
  bool cursor_enabled = false, cursor_blink_on = false, attribute_blink_on = false;
  std::uint32_t beep_count = 0;
  bool program_ended = false;

  // DAC entry `index` as displayed scanline `scanline` shows it from its first pixel.
  DacEntry DacAt(int index, int scanline) const;
  std::uint8_t character(int column, int row) const { return text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)]; }
  std::uint8_t attribute(int column, int row) const { return text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)]; }
  void ExpandInto(Frame& frame) const;
};

class FrameRecorder : public FrameSink {
 public:
  using Filter = std::function<bool(const Frame&)>;

  FrameRecorder() = default;
  explicit FrameRecorder(Filter filter) : filter_(std::move(filter)) {}

  void OnFrame(const Frame& frame) override;

  const std::vector<RecordedFrame>& frames() const { return frames_; }
  std::uint64_t frames_seen() const { return frames_seen_; }
  void Clear() { frames_.clear(); }

 private:
  Filter filter_;
  std::vector<RecordedFrame> frames_;
  std::uint64_t frames_seen_ = 0;
};

}  // namespace platform::machine
