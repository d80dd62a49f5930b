#include "platform/host/record/progress_line.h"

#include <cinttypes>

namespace platform::host::record {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr const char* kClearLine = "\r\x1b[K";

std::string Seconds(machine::Dots time) {
  char text[32];
  const std::uint64_t tenths = (time * 10 + machine::kDotClockHz / 2) / machine::kDotClockHz;
  std::snprintf(text, sizeof text, "%" PRIu64 ".%" PRIu64 " s", tenths / 10, tenths % 10);
  return text;
}

std::string Size(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1'000'000) {
    std::snprintf(text, sizeof text, "%" PRIu64 " kB", (bytes + 500) / 1000);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, std::string name, std::optional<machine::Dots> total)
    : out_(out), name_(std::move(name)), total_(total) {}

std::string ProgressLine::Describe(machine::Dots done, std::optional<machine::Dots> total, std::uint64_t frames,
                                   std::uint64_t bytes) {
  std::string text = Seconds(done);
  if (total) text += " of " + Seconds(*total);
  return text + ", " + std::to_string(frames) + " frames, " + Size(bytes);
}

void ProgressLine::Update(machine::Dots done, std::uint64_t frames, std::uint64_t bytes) {
  if (out_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_drawn_ < kRedrawInterval) return;
  std::fprintf(out_, "%srecording %s: %s", kClearLine, name_.c_str(), Describe(done, total_, frames, bytes).c_str());
  std::fflush(out_);
  last_drawn_ = now;
  drawn_ = true;
}

void ProgressLine::End(bool complete, machine::Dots done, std::uint64_t frames, std::uint64_t bytes) {
  if (out_ == nullptr) return;
  if (drawn_) std::fputs(kClearLine, out_);
  if (complete) {
    std::fprintf(out_, "recorded %s: %s\n", name_.c_str(), Describe(done, std::nullopt, frames, bytes).c_str());
  }
  std::fflush(out_);
}

}  // namespace platform::host::record
