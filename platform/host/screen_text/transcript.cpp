#include "platform/host/screen_text/transcript.h"

#include <algorithm>
#include <cstdio>

namespace platform::host::screen_text {

void Transcript::Write(int row) {
  const auto r = static_cast<std::size_t>(row);
  pending_[r] = false;
  if (latest_[r] == reported_[r]) return;
  reported_[r] = latest_[r];
  const std::string_view words = WithoutIndent(latest_[r]);
  if (words.empty()) return;
  if (page_ && PageLines(*page_)[r] == latest_[r]) return;  // back to the page's own text
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::kLine;
  entry.time = first_change_[r];
  entry.page = page_;
  entry.lines.emplace_back(words);
  on_entry_(entry);
}

// Writes the pending rows that are done: all of them, or those that held still long enough;
// with `changed_now_stays` false also those that did not change at `now` (typing moved on).
// In the order they began to change.
void Transcript::FlushRows(bool all, machine::Dots now, bool changed_now_stays) {
  std::vector<int> done;
  for (int row = 0; row < machine::kTextRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (!pending_[r]) continue;
    if (all || now - last_change_[r] >= kRowSettles || (!changed_now_stays && last_change_[r] != now)) {
      done.push_back(row);
    }
  }
  std::stable_sort(done.begin(), done.end(), [&](int a, int b) {
    return first_change_[static_cast<std::size_t>(a)] < first_change_[static_cast<std::size_t>(b)];
  });
  for (const int row : done) Write(row);
}

void Transcript::Add(const machine::FrameState& frame, machine::Dots time) {
  if (has_screen_ && frame.text == last_screen_) {
    FlushRows(false, time, true);
    return;
  }
  FlushRows(false, time, true);  // rows that held still up to this change
  last_screen_ = frame.text;
  ScreenReading reading = ReadScreen(frame.text, page_);
  if (!has_screen_ || reading.page != page_) {
    // What was typed over the page before stays with it, at its own time.
    FlushRows(true, time, true);
    page_ = reading.page;
    if (page_) {
      TranscriptEntry entry;
      entry.kind = TranscriptEntry::Kind::kPage;
      entry.time = time;
      entry.page = page_;
      const ScreenLines& page_lines = PageLines(*page_);
      entry.lines.assign(page_lines.begin(), page_lines.end());
      on_entry_(entry);
      latest_ = page_lines;
      reported_ = page_lines;
    }
    has_screen_ = true;
  }
  bool newly_pending = false;
  for (int row = 0; row < machine::kTextRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (reading.lines[r] == latest_[r]) continue;
    latest_[r] = std::move(reading.lines[r]);
    last_change_[r] = time;
    if (!pending_[r]) {
      pending_[r] = true;
      first_change_[r] = time;
      newly_pending = true;
    }
  }
  FlushRows(false, time, !newly_pending);
}

void Transcript::Finish(machine::Dots time) { FlushRows(true, time, true); }

std::string FormatTime(machine::Dots time) {
  const std::uint64_t tenths = (time * 10 + machine::kDotClockHz / 2) / machine::kDotClockHz;
  char text[32];
  std::snprintf(text, sizeof text, "[%02llu:%02llu.%llu]", static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string FormatEntry(const TranscriptEntry& entry) {
  std::string text = FormatTime(entry.time);
  if (entry.kind == TranscriptEntry::Kind::kLine) {
    text += ' ';
    text += entry.lines.front();
    text += '\n';
    return text;
  }
  text += '\n';
  for (const std::string& line : entry.lines) {
    text += line;
    text += '\n';
  }
  text += '\n';
  return text;
}

std::string EntryText(const TranscriptEntry& entry) {
  std::string text;
  for (const std::string& line : entry.lines) {
    const std::string_view words = WithoutIndent(line);
    if (words.empty()) continue;
    if (!text.empty()) text += '\n';
    text.append(words);
  }
  return text;
}

}  // namespace platform::host::screen_text
