#pragma once

// Host key bytes to PC keystrokes, through libtermkey: printable characters as the keys that
// type them, Enter, Backspace (DEL and ^H), Esc, Tab, the function, cursor and editing keys as
// extended keystrokes (ASCII 0 and the scan code), Ctrl-C as Ctrl-Break. The bytes are pushed
// in by the caller, which owns the reading.

#include <cstddef>
#include <cstdint>
#include <optional>

struct TermKey;

namespace platform::host::terminal {

struct DecodedKey {
  bool is_break = false;        // Ctrl-C: Ctrl-Break on the PC
  std::uint16_t keystroke = 0;  // when not a break
  bool operator==(const DecodedKey&) const = default;
};

class KeyDecoder {
 public:
  // `term` names the terminal's terminfo entry (TERM), for its key sequences; may be null.
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void Push(const char* bytes, std::size_t count);
  // The next key that the pushed bytes complete; keys the PC has no keystroke for are skipped.
  std::optional<DecodedKey> Next();
  // Milliseconds to wait for more bytes before Flush, while the bytes so far could be the start
  // of a sequence (a lone Esc); -1 when nothing is pending.
  int PendingWaitMs() const;
  // Takes the pending bytes as they are (the Esc key itself).
  std::optional<DecodedKey> Flush();

 private:
  TermKey* termkey_;
  bool pending_ = false;
};

}  // namespace platform::host::terminal
