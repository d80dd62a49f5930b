#include "platform/host/display/terminal/terminal_probe.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform::host::display::terminal {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';
// Longer than any answer asked for: a sequence that goes on is no answer (or garbage).
constexpr std::size_t kMaxSequence = 256;
// The id of the kitty graphics query, so that its answer can be told from any other.
constexpr std::string_view kKittyQueryAnswer = "\x1b_Gi=31;";

// Synchronized output, a palette colour, the default background, the terminal's name and
// version, the kitty graphics query (a 1x1 image that is only checked, never stored), the cell's
// size in pixels, a space and then an upper half block at the start of the line, each repeated
// once and followed by a report of the cursor's position (column 3 where the repeat worked, 2
// where it did nothing; the screen is cleared next), then DA1. A terminal of another codeset
// than UTF-8 is not sent the half block: it is asked whether it decodes UTF-8 all the same (a
// locale of C in a UTF-8 terminal), with an e acute, whose two bytes are one character there
// and two printable ones in Latin-1 (never C1 controls): column 2 or 3.
constexpr std::string_view kQueriesBeforeUtf8 =
    "\x1b[?2026$p"
    "\x1b]4;1;?\x1b\\"
    "\x1b]11;?\x1b\\"
    "\x1b[>0q"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\r \x1b[b\x1b[6n";
constexpr std::string_view kUtf8Query = "\r\u2580\x1b[b\x1b[6n";
constexpr std::string_view kDecodesUtf8Query = "\r\xc3\xa9\x1b[6n";
constexpr std::string_view kDa1Query = "\x1b[c";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The numbers of a parameter list such as "62;4;22"; anything else in it ends the list.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    int value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc{}) break;
    numbers.push_back(value);
    at = next;
    if (at < end && *at != ';') break;
    if (at < end) ++at;
  }
  return numbers;
}

// "rgb:R/G/B" with 1 to 4 hex digits a channel, as X11 writes colours, up to the sequence's
// terminator; each channel scaled to 16 bits.
std::optional<ReportedColour> ParseColourText(std::string_view text) {
  if (text.ends_with('\x07')) {
    text.remove_suffix(1);
  } else if (text.ends_with("\x1b\\")) {
    text.remove_suffix(2);
  }
  if (!StartsWith(text, "rgb:")) return std::nullopt;
  text.remove_prefix(4);
  std::uint16_t levels[3] = {};
  for (int channel = 0; channel < 3; ++channel) {
    const std::size_t end = channel < 2 ? text.find('/') : text.size();
    if (end == 0 || end > 4 || end == std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    const auto [next, error] = std::from_chars(text.data(), text.data() + end, value, 16);
    if (error != std::errc{} || next != text.data() + end) return std::nullopt;
    const unsigned most = (1u << (4 * end)) - 1;
    levels[channel] = static_cast<std::uint16_t>(value * 0xFFFFu / most);
    text.remove_prefix(channel < 2 ? end + 1 : end);
  }
  return ReportedColour{levels[0], levels[1], levels[2]};
}

}  // namespace

std::string ProbeQueries(bool utf8) {
  std::string queries(kQueriesBeforeUtf8);
  queries += utf8 ? kUtf8Query : kDecodesUtf8Query;
  return queries += kDa1Query;
}

bool ProbeReplyParser::Push(std::string_view bytes) {
  for (const char byte : bytes) {
    if (done_) {
      other_ += byte;
    } else {
      Take(byte);
    }
  }
  return done_;
}

void ProbeReplyParser::GiveUpSequence() {
  other_ += sequence_;
  sequence_.clear();
  state_ = State::kText;
}

void ProbeReplyParser::Finish() {
  GiveUpSequence();
  abilities_.unanswered_position_reports = done_ ? 0 : std::max(kAskedPositionReports - position_reports_, 0);
}

void ProbeReplyParser::Take(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  switch (state_) {
    case State::kText:
      if (byte == kEscape) {
        sequence_.assign(1, byte);
        state_ = State::kEscape;
      } else {
        other_ += byte;
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        sequence_ += byte;
        state_ = State::kControlSequence;
      } else if (byte == ']' || byte == '_' || byte == 'P') {
        sequence_ += byte;
        state_ = State::kString;
      } else {
        // Esc, or Alt with a key: typed.
        GiveUpSequence();
        Take(byte);
      }
      return;
    case State::kControlSequence:
      if (code < 0x20 || code > 0x7E) {
        GiveUpSequence();
        Take(byte);
        return;
      }
      sequence_ += byte;
      if (code >= 0x40) EndSequence();
      break;
    case State::kString:
      sequence_ += byte;
      if (byte == kBell) EndSequence();
      if (byte == kEscape) state_ = State::kStringEscape;
      break;
    case State::kStringEscape:
      sequence_ += byte;
      if (byte == '\\') {
        EndSequence();
      } else {
        GiveUpSequence();
      }
      break;
  }
  if (sequence_.size() > kMaxSequence) GiveUpSequence();
}

void ProbeReplyParser::EndSequence() {
  Interpret(sequence_);
  sequence_.clear();
  state_ = State::kText;
}

void ProbeReplyParser::Interpret(std::string_view sequence) {
  if (StartsWith(sequence, "\x1b[?2026;") && sequence.ends_with("$y")) {
    // 1 set, 2 reset: known and switchable. 0 unknown; 3 and 4 permanently one way.
    const std::vector<int> state = Parameters(sequence.substr(8));
    abilities_.synchronized_output = !state.empty() && (state[0] == 1 || state[0] == 2);
  } else if (StartsWith(sequence, "\x1b[?") && sequence.ends_with('c')) {
    for (const int attribute : Parameters(sequence.substr(3))) abilities_.sixel |= attribute == 4;
    abilities_.answered = true;
    done_ = true;
  } else if (StartsWith(sequence, "\x1b[6;") && sequence.ends_with('t')) {
    const std::vector<int> size = Parameters(sequence.substr(4));
    if (size.size() == 2 && PlausibleCellSize(size[1], size[0])) {
      abilities_.cell_height = size[0];
      abilities_.cell_width = size[1];
    }
  } else if (StartsWith(sequence, "\x1b[") && sequence.ends_with('R') && Parameters(sequence.substr(2)).size() == 2) {
    const int column = Parameters(sequence.substr(2))[1];
    if (position_reports_++ == 0) {
      abilities_.repeat_ascii = column == 3;
    } else if (utf8_) {
      abilities_.repeat_utf8 = column == 3;
    } else {
      abilities_.decodes_utf8 = column == 2;
    }
  } else if (StartsWith(sequence, "\x1b]11;")) {
    if (const std::optional<ReportedColour> colour = ParseColourText(sequence.substr(5))) {
      abilities_.background = *colour;
      abilities_.background_reported = true;
    }
  } else if (StartsWith(sequence, "\x1b]4;")) {
    abilities_.palette_changes = true;
  } else if (StartsWith(sequence, "\x1bP>|")) {
    abilities_.xterm = StartsWith(sequence.substr(4), "XTerm(");
  } else if (StartsWith(sequence, kKittyQueryAnswer)) {
    abilities_.kitty_graphics = StartsWith(sequence.substr(kKittyQueryAnswer.size()), "OK");
  } else {
    other_ += sequence;
  }
}

bool TerminfoHasRepeat() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return false;
  char rep[] = "rep";
  const char* repeat = tigetstr(rep);
  // (char*)-1 is how terminfo says "not a string capability".
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const bool has = repeat != nullptr && repeat != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return has;
}

TerminalAbilities ProbeTerminal(int in_fd, int out_fd, std::chrono::milliseconds deadline, std::string& typed,
                                bool utf8) {
  using Clock = std::chrono::steady_clock;
  const std::string queries = ProbeQueries(utf8);
  // The deadline covers the queries too: a terminal that does not take them is asked nothing.
  const Clock::time_point end = Clock::now() + deadline;
  for (std::size_t written = 0; written < queries.size();) {
    const ssize_t count = write(out_fd, queries.data() + written, queries.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return {};
      pollfd out{out_fd, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left));
    } else if (count < 0 && errno != EINTR) {
      return {};
    }
  }
  ProbeReplyParser parser(utf8);
  bool done = false;
  while (!done) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{in_fd, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (in.revents & POLLIN) == 0) break;
    char bytes[256];
    const ssize_t count = read(in_fd, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    done = parser.Push(std::string_view(bytes, static_cast<std::size_t>(count)));
  }
  parser.Finish();
  typed += parser.other_bytes();
  return parser.abilities();
}

}  // namespace platform::host::display::terminal
