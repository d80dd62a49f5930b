// The progress line of a recording: what it says, and that it says nothing without a terminal.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/host/record/progress_line.h"

namespace {

using platform::host::record::ProgressLine;
using platform::machine::Milliseconds;

TEST(ProgressLine, SaysTimeFramesAndSize) {
  const struct {
    std::uint64_t done_ms;
    std::optional<std::uint64_t> total_ms;
    std::uint64_t frames, bytes;
    const char* line;
  } cases[] = {
      {12'340, 94'000, 861, 1'234'567, "12.3 s of 94.0 s, 861 frames, 1.2 MB"},
      {49, std::nullopt, 3, 499, "0.0 s, 3 frames, 0 kB"},
      {950, std::nullopt, 66, 999'499, "1.0 s, 66 frames, 999 kB"},
  };
  for (const auto& c : cases) {
    std::optional<platform::machine::Dots> total;
    if (c.total_ms) total = Milliseconds(*c.total_ms);
    EXPECT_EQ(ProgressLine::Describe(Milliseconds(c.done_ms), total, c.frames, c.bytes), c.line);
  }
}

TEST(ProgressLine, DrawsInPlaceAndEndsWithTheSummary) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  {
    ProgressLine line(out, "show.cast", Milliseconds(2000));
    line.Update(Milliseconds(1000), 70, 4000);
    line.Update(Milliseconds(1100), 77, 4400);  // too soon after the first: not drawn
    line.End(true, Milliseconds(2000), 140, 8000);
  }
  std::fclose(out);
  EXPECT_EQ(std::string(text, size),
            "\r\x1b[Krecording show.cast: 1.0 s of 2.0 s, 70 frames, 4 kB"
            "\r\x1b[Krecorded show.cast: 2.0 s, 140 frames, 8 kB\n");
  std::free(text);
}

}  // namespace
