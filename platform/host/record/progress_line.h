#pragma once

// The line on standard error that shows how far a recording has come: virtual time done (of
// the total, when it is known), frames and bytes written, redrawn in place a few times a
// second. Only a terminal gets it; a log or a pipe gets nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/machine/clock.h"

namespace platform::host::record {

class ProgressLine {
 public:
  // `out` null: no line at all.
  ProgressLine(std::FILE* out, std::string name, std::optional<machine::Dots> total);

  // Redraws the line if the last drawing is old enough.
  void Update(machine::Dots done, std::uint64_t frames, std::uint64_t bytes);
  // Replaces the line with the outcome: the summary of a complete recording, or nothing.
  void End(bool complete, machine::Dots done, std::uint64_t frames, std::uint64_t bytes);

  // "12.3 s of 94.0 s, 861 frames, 1.2 MB"
  static std::string Describe(machine::Dots done, std::optional<machine::Dots> total, std::uint64_t frames,
                              std::uint64_t bytes);

 private:
  std::FILE* out_;
  std::string name_;
  std::optional<machine::Dots> total_;
  std::chrono::steady_clock::time_point last_drawn_{};
  bool drawn_ = false;
};

}  // namespace platform::host::record
