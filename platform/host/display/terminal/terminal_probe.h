#pragma once

// What the terminal says it can do, asked once at the start: a batch of queries that ends with a
// request for its primary device attributes (DA1). Every terminal answers DA1, and answers in
// order, so once that answer is in, every other answer there will be is in too. A terminal that
// does not answer at all is waited for only a short while and taken to support none of it.
//
// Keys typed while the answers come in are not answers: they are kept, in order, for the key
// decoder.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host::display::terminal {

// The largest cell any screen has room for, 80x25 of them: 80 x 128 = 10240 pixels across, 25 x
// 256 = 6400 down, beyond two 8K screens side by side. A size the terminal gives beyond these
// (or below one pixel) is no size: the screen is drawn in cells.
inline constexpr int kMostCellWidth = 128;
inline constexpr int kMostCellHeight = 256;
constexpr bool PlausibleCellSize(int width, int height) {
  return width >= 1 && width <= kMostCellWidth && height >= 1 && height <= kMostCellHeight;
}

// A colour as the terminal reports it (OSC 10, 11): 16 bits a channel.
struct ReportedColour {
  std::uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const ReportedColour&) const = default;
};

struct TerminalAbilities {
  bool answered = false;             // the DA1 answer came before the deadline
  bool synchronized_output = false;  // mode 2026 is known to it (DECRQM answered set or reset)
  bool palette_changes = false;      // it answered an OSC 4 query of a palette colour
  bool sixel = false;                // DA1 lists attribute 4
  bool kitty_graphics = false;       // it answered the kitty graphics query with OK
  int cell_width = 0;                // pixels of one cell (CSI 16 t), 0 when not told or not
  int cell_height = 0;               // plausible
  // REP (CSI n b) repeated an ASCII character and one of UTF-8 (tmux repeats only the former),
  // as the position reports after each show.
  bool repeat_ascii = false;
  bool repeat_utf8 = false;
  bool xterm = false;  // its version (XTVERSION) names XTerm
  // Asked only where the locale's codeset is not UTF-8: the terminal decodes UTF-8 all the same.
  bool decodes_utf8 = false;
  // Its default background (OSC 11), what its margins show around the cells, if it said.
  bool background_reported = false;
  ReportedColour background{};
  // Not an ability: the cursor position reports asked for that had not come by the deadline.
  // They may still come, and are then answers, not keys.
  int unanswered_position_reports = 0;
  bool operator==(const TerminalAbilities&) const = default;
};

// Whether the terminfo entry of $TERM has `rep` (repeat a character).
bool TerminfoHasRepeat();

// The query batch, DA1 last; with `utf8` false, nothing but ASCII and the two bytes of an e acute.
std::string ProbeQueries(bool utf8 = true);

// Takes the terminal's answers out of the bytes read from it.
class ProbeReplyParser {
 public:
  // `utf8` as the queries were made (ProbeQueries).
  explicit ProbeReplyParser(bool utf8 = true) : utf8_(utf8) {}

  // True once the DA1 answer was seen; bytes after it are left to OtherBytes() as typed keys.
  bool Push(std::string_view bytes);
  // The deadline passed: an unfinished sequence is given up as typed bytes.
  void Finish();

  const TerminalAbilities& abilities() const { return abilities_; }
  // Everything that was not an answer, in the order it came.
  const std::string& other_bytes() const { return other_; }

 private:
  enum class State { kText, kEscape, kControlSequence, kString, kStringEscape };

  void Take(char byte);
  // The sequence being read is no answer: its bytes were typed.
  void GiveUpSequence();
  void EndSequence();
  void Interpret(std::string_view sequence);

  // Two cursor reports are asked for either way: the ASCII repeat's, then the UTF-8 repeat's (or,
  // in another codeset, whether UTF-8 is decoded).
  static constexpr int kAskedPositionReports = 2;

  State state_ = State::kText;
  bool utf8_;
  int position_reports_ = 0;
  std::string sequence_;  // the sequence being read, from its ESC
  std::string other_;
  bool done_ = false;
  TerminalAbilities abilities_;
};

// Writes the queries to `out_fd` and reads the answers from `in_fd` (in raw mode) until the DA1
// answer or `deadline`, which a non-blocking `out_fd` that takes no queries runs out too.
// Bytes that were no answer are appended to `typed`.
TerminalAbilities ProbeTerminal(int in_fd, int out_fd, std::chrono::milliseconds deadline, std::string& typed,
                                bool utf8 = true);

}  // namespace platform::host::display::terminal
