#pragma once

// The show as a transcript: entries in virtual time as the screen's text settles. A page that
// comes up is an entry of its own, in full (its 25 rows read as text). A row that changes over it
// (typed text, a field filled in) is an entry once it has settled: when it has held still for a
// moment, when typing moves on to another row, or when the next page comes. Each entry carries
// the time its row began to change. Rows that become empty (a cleared screen) and rows that
// return to their page's own text make no entry. Colours play no part: a page faded in is up
// from the moment its text is in place.
//
// Host-neutral: the recording of a .txt transcript, and the browser page's live region (the
// text of each entry, EntryText) take the same entries.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/screen_text/screen_reading.h"
#include "platform/machine/clock.h"
#include "platform/machine/frame.h"

namespace platform::host::screen_text {

// How long a changed row holds still before it is written: longer than the pause between two
// typed characters, short enough to read as at once.
inline constexpr machine::Dots kRowSettles = machine::Milliseconds(500);

struct TranscriptEntry {
  enum class Kind { kPage, kLine };
  Kind kind = Kind::kLine;
  machine::Dots time = 0;
  std::optional<int> page;         // the page that is up (for a kPage entry, the one shown)
  std::vector<std::string> lines;  // a page: its 25 rows, trailing blanks dropped; a line: one,
                                   // without its indent
};

class Transcript {
 public:
  using EntryHandler = std::function<void(const TranscriptEntry&)>;
  explicit Transcript(EntryHandler on_entry) : on_entry_(std::move(on_entry)) {}

  // The screen of `frame` from `time` on; times increase from call to call.
  void Add(const machine::FrameState& frame, machine::Dots time);
  // The show ended at `time`: every row still changing is written.
  void Finish(machine::Dots time);

 private:
  void FlushRows(bool all, machine::Dots now, bool changed_now_stays);
  void Write(int row);

  EntryHandler on_entry_;
  bool has_screen_ = false;
  ScreenBytes last_screen_{};
  std::optional<int> page_;
  ScreenLines latest_;    // the screen as last read
  ScreenLines reported_;  // as the entries so far have it
  std::array<bool, machine::kTextRows> pending_{};
  std::array<machine::Dots, machine::kTextRows> first_change_{};
  std::array<machine::Dots, machine::kTextRows> last_change_{};
};

// "[mm:ss.s]", the time to the nearest tenth of a second (minutes go past 99 if need be).
std::string FormatTime(machine::Dots time);
// An entry as the .txt transcript writes it: "[00:14.7] NO CARRIER\n"; a page as its time on a
// line of its own, its 25 rows, and an empty line.
std::string FormatEntry(const TranscriptEntry& entry);
// The text of an entry without its time or layout, for a live region: a line as it is, a page
// as its rows that hold words, without their indent.
std::string EntryText(const TranscriptEntry& entry);

}  // namespace platform::host::screen_text
