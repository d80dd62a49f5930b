#pragma once

// Polls in a row: a program reading one source again and again with nothing else between,
// waiting for what it reads to change (the input status for a retrace or a blanking, the
// keyboard for a key). The machine uses a run to move the clock straight to the poll that can
// read something new.

#include <cstdint>

namespace platform::machine::pc {

class PollRun {
 public:
  enum class Source : std::uint8_t { kNone, kInputStatus, kKeyTest };

  // Only a run of polls reading one value shows a loop waiting for a change. A loop that ends
  // on a value may come right after one that ended on it (count to the end of a scanline, then
  // wait for the blanking that has already begun), and its read must give the value at once:
  // with this many polls before the shortcut, up to this many such loops back to back see
  // exactly what they would poll by poll. (A program that counted its reads of an unchanging
  // status, as a timing loop, would count fewer; polling loops wait for a change.)
  static constexpr int kPollsBeforeSkipping = 2;

  // Any access that is not a poll ends the run.
  void End() { source_ = Source::kNone; }
  // Whether a poll of `source` that reads `value` continues a run long enough to skip.
  bool Waiting(Source source, std::uint8_t value) const { return Continues(source, value) && LongEnough(); }
  // The poll of `source` read `value`.
  void Record(Source source, std::uint8_t value) {
    if (Continues(source, value)) {
      ++length_;
    } else {
      Start(source, value);
    }
  }
  // The same, in the steps of a caller that has looked already.
  bool Continues(Source source, std::uint8_t value) const { return source == source_ && value == value_; }
  bool LongEnough() const { return length_ >= kPollsBeforeSkipping; }
  void Lengthen() { ++length_; }
  void Start(Source source, std::uint8_t value) {
    source_ = source;
    value_ = value;
    length_ = 1;
  }

 private:
  Source source_ = Source::kNone;
  std::uint8_t value_ = 0;
  int length_ = 0;  // polls in a row of source_ that read value_
};

}  // namespace platform::machine::pc
