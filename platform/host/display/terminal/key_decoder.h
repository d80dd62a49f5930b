#pragma once

// Host key bytes to PC keystrokes: printable characters (UTF-8) as the keys that type them,
// Enter, Backspace (DEL and ^H), Esc, Tab, the function, cursor and editing keys as extended
// keystrokes (ASCII 0 and the scan code), Ctrl-C as Ctrl-Break, Ctrl-S (the terminal's own key to
// stop output) and the kitty keyboard protocol's Pause key as the PC's Pause (its Ctrl+Pause as
// Ctrl-Break). The bytes are pushed in by the caller, which owns the reading.
//
// The sequences understood are the ones terminals of the xterm and VT families send (CSI and
// SS3 forms, the rxvt and Linux console variants), whatever TERM says. Everything else that
// looks like a control sequence is read to its end by the sequence grammar (parameter,
// intermediate and final bytes) and dropped, so no byte stream can do more than type keys.
// Control strings (OSC, DCS, APC, PM and SOS, in their 7-bit and 8-bit forms) are the terminal's
// answers (its colours, its name, the kitty graphics reply), which may come long after they were
// asked for: their text is dropped up to their end, whenever they come. So are the cursor
// position reports the caller says are still to come, which otherwise could not be told from
// Shift-F3 (ESC [ 1 ; 2 R).
// Bracketed paste is passed on as typed text, its markers and control characters dropped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/text/host_control.h"

namespace platform::host::display::terminal {

struct DecodedKey {
  bool is_break = false;        // Ctrl-C: Ctrl-Break on the PC
  std::uint16_t keystroke = 0;  // when not a break, a pause or a control
  // A host control's key (Alt+Left, Ctrl+F5, ...), for the host: no keystroke of the PC's.
  text::HostControl control = text::HostControl::kNone;
  bool is_pause = false;  // Ctrl-S, Pause: the PC's Pause
  bool operator==(const DecodedKey&) const = default;
};

// What decoding carries from one read to the next, besides the bytes held back.
struct KeyDecoderState {
  bool in_paste = false;          // inside a bracketed paste
  bool skipping = false;          // in a sequence too long for any key, dropped up to its end
  bool in_string = false;         // in a control string, dropped up to its end
  bool eight_bit_string = false;  // it began with an 8-bit introducer: 9Ch (ST) ends it too
  std::size_t string_length = 0;  // its bytes so far
  int position_reports = 0;       // cursor position reports still to come
};

class KeyDecoder {
 public:
  // How long a lone Esc (or the start of a sequence) waits for the rest of it.
  static constexpr int kEscapeWaitMs = 50;
  // A control string longer than any answer: past this many bytes it is over, and what follows
  // is read as keys again.
  static constexpr std::size_t kLongestControlString = 4096;

  // `count` cursor position reports (ESC [ row ; column R) asked of the terminal are still to
  // come: the next that many are taken as answers, not keys.
  void ExpectPositionReports(int count);

  void Push(const char* bytes, std::size_t count);
  // The next key that the pushed bytes complete; keys the PC has no keystroke for are skipped.
  [[nodiscard]] std::optional<DecodedKey> Next();
  // Milliseconds to wait for more bytes before Flush, while the bytes so far could be the start
  // of a sequence (a lone Esc) or are inside a control string; -1 when nothing is pending.
  int PendingWaitMs() const;
  // Takes the pending bytes as they are: a lone Esc is the Esc key, the start of a sequence
  // that never came whole is dropped, a control string that stopped coming is over (Alt with
  // ] or P is such a start, and the keys typed after it are keys).
  [[nodiscard]] std::optional<DecodedKey> Flush();

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // bytes before it are decoded
  KeyDecoderState state_;
  bool pending_ = false;
};

}  // namespace platform::host::display::terminal
