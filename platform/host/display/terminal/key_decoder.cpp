#include "platform/host/display/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/host/text/code_page_437.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::display::terminal {

namespace {

using namespace platform::machine;

constexpr char kEscape = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlS = 0x13;
// The kitty keyboard protocol's number for Pause (CSI 57362 u).
constexpr int kKittyPause = 57362;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kStringTerminator = 0x9C;  // ST in its 8-bit form
// A control sequence longer than this is not a key: what came of it is dropped.
constexpr std::size_t kLongestSequence = 32;
constexpr std::size_t kMostParameters = 4;
constexpr int kParameterCeiling = 100'000;  // larger numbers mean nothing here; no overflow
constexpr std::string_view kPasteEnd = "\x1b[201~";

// How many bytes one key (or one dropped sequence) takes at the start of the bytes; a length
// of 0 means the bytes are only the start of one and more must come.
struct Step {
  std::size_t length = 0;
  std::uint16_t keystroke = 0;  // 0 with a length: nothing for the PC
  bool is_break = false;
  text::HostControl control = text::HostControl::kNone;
  bool is_pause = false;
};

constexpr Step NeedMore() { return {}; }
constexpr Step Drop(std::size_t length) { return {length, 0, false}; }
constexpr Step Key(std::size_t length, std::uint16_t keystroke) { return {length, keystroke, false}; }
constexpr Step Control(std::size_t length, text::HostControl control) { return {length, 0, false, control}; }

// The xterm modifier parameters of the host controls' keys: Alt 3, Ctrl 5, Ctrl+Alt 7.
constexpr int kAltModifier = 3;
constexpr int kCtrlModifier = 5;
constexpr int kCtrlAltModifier = 7;

// A host control's key as CSI 1;3D (Alt+Left), CSI 15;5~ (Ctrl+F5) and the like, or none.
text::HostControl ControlOfSequence(std::uint8_t final_byte, int number, int modifier) {
  using text::HostControl;
  if (final_byte == 'D' && number == 1 && modifier == kAltModifier) return HostControl::kPreviousChapter;
  if (final_byte == 'C' && number == 1 && modifier == kAltModifier) return HostControl::kNextChapter;
  if (final_byte != '~') return HostControl::kNone;
  if (number == 15 && modifier == kCtrlModifier) return HostControl::kScreenshot;
  if (number == 15 && modifier == kCtrlAltModifier) return HostControl::kRecording;
  if (number == 23 && modifier == kCtrlModifier) return HostControl::kSlower;
  if (number == 24 && modifier == kCtrlModifier) return HostControl::kFaster;
  return HostControl::kNone;
}
constexpr Step Break(std::size_t length) { return {length, 0, true}; }
constexpr Step Pause(std::size_t length) { return {length, 0, false, text::HostControl::kNone, true}; }

std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// What follows ESC to begin a control string: OSC ], DCS P, APC _, PM ^, SOS X; and the 8-bit
// forms of the same (9Dh, 90h, 9Fh, 9Eh, 98h).
bool StringIntroducer(char byte) { return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X'; }
bool EightBitStringIntroducer(std::uint8_t byte) {
  return byte == 0x9D || byte == 0x90 || byte == 0x9F || byte == 0x9E || byte == 0x98;
}

Step BeginString(std::size_t length, bool eight_bit, KeyDecoderState& state) {
  state.in_string = true;
  state.eight_bit_string = eight_bit;
  state.string_length = 0;
  return Drop(length);
}

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8): only Shift alone (or none)
// leaves a key the PC has; Alt and Ctrl combinations are read by no part of the presentation.
bool PlainOrShifted(int modifier) { return modifier <= 2; }

// A UTF-8 character at the start of `bytes`: a code page 437 character is typed with Alt and
// the numeric pad on the PC; others are dropped.
Step DecodeCharacter(std::string_view bytes) {
  const std::uint8_t lead = Byte(bytes, 0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return Drop(1);  // a stray continuation byte, C1 control or invalid lead
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return NeedMore();
    if ((Byte(bytes, i) & 0xC0) != 0x80) return Drop(i);
  }
  std::size_t at = 0;
  char32_t value = 0;
  if (!text::DecodeUtf8(bytes, at, value) || value < 0x80) return Drop(length);
  const int byte = text::CodePage437ByteOf(value);
  return Key(length, byte >= 0x80 ? KeystrokeForCharacter(static_cast<std::uint8_t>(byte)) : 0);
}

// A key that is one byte, or a UTF-8 character.
Step DecodePlain(std::string_view bytes) {
  const std::uint8_t byte = Byte(bytes, 0);
  if (byte == kCtrlC) return Break(1);
  if (byte == kCtrlS) return Pause(1);
  if (byte == 0x7F) return Key(1, kKeyBackspace);
  if (byte < 0x80) return Key(1, KeystrokeForCharacter(byte));  // 0Dh Enter, 08h Backspace, Ctrl+letter
  return DecodeCharacter(bytes);
}

// A key that is one byte, a UTF-8 character, or the 8-bit start of a control string.
Step DecodePlainOrString(std::string_view bytes, KeyDecoderState& state) {
  if (EightBitStringIntroducer(Byte(bytes, 0))) return BeginString(1, true, state);
  return DecodePlain(bytes);
}

std::uint16_t CursorKey(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    case 'P': return kKeyF1;
    case 'Q': return FunctionKeystroke(2);
    case 'R': return FunctionKeystroke(3);
    case 'S': return FunctionKeystroke(4);
    default: return 0;
  }
}

// CSI n ~ in the VT220 numbering (with rxvt's 7 and 8 for Home and End).
std::uint16_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 23: return kKeyF11;
    case 24: return kKeyF12;
    default: break;
  }
  if (number >= 11 && number <= 15) return FunctionKeystroke(number - 10);
  if (number >= 17 && number <= 21) return FunctionKeystroke(number - 11);
  return 0;
}

// The numbers of a parameter string such as "1;5": false for sub-parameters, private markers
// and more parameters than any key has. Empty parameters are 0.
bool ReadParameters(std::string_view text, std::array<int, kMostParameters>& values, std::size_t& count) {
  values.fill(0);
  count = text.empty() ? 0 : 1;
  for (const char c : text) {
    if (c == ';') {
      if (count == kMostParameters) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& value = values[count - 1];
      value = value * 10 + (c - '0');
      if (value > kParameterCeiling) value = kParameterCeiling;
    } else {
      return false;
    }
  }
  return true;
}

// What becomes of a sequence whose parameters stop at `at` when no final byte can end it there:
// past the longest key it is cut and the rest skipped as it comes, at the end of the bytes more
// must come, and a byte outside the grammar ends it (that byte is read again on its own).
// Nothing when the byte at `at` is a final byte.
std::optional<Step> UnreadFinalByte(std::string_view bytes, std::size_t at, KeyDecoderState& state) {
  if (at == kLongestSequence) {
    state.skipping = true;
    return Drop(at);
  }
  if (at == bytes.size()) return NeedMore();
  if (Byte(bytes, at) < 0x40 || Byte(bytes, at) > 0x7E) return Drop(at);
  return std::nullopt;
}

// ESC [ ...: parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, one final byte 40h-7Eh. A byte
// outside the grammar ends the sequence there (it is dropped) and is read again on its own.
Step DecodeControlSequence(std::string_view bytes, KeyDecoderState& state) {
  std::size_t at = 2;
  if (at == bytes.size()) return NeedMore();
  if (bytes[at] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
    if (at + 1 == bytes.size()) return NeedMore();
    const std::uint8_t final_byte = Byte(bytes, at + 1);
    if (final_byte >= 'A' && final_byte <= 'E') return Key(4, FunctionKeystroke(final_byte - 'A' + 1));
    return Drop(final_byte >= 0x40 && final_byte <= 0x7E ? 4 : 3);
  }
  // Past the longest key the sequence is cut, at the same place however the bytes came in.
  const std::size_t end = std::min(bytes.size(), kLongestSequence);
  const std::size_t parameters_at = at;
  while (at < end && Byte(bytes, at) >= 0x30 && Byte(bytes, at) <= 0x3F) ++at;
  const std::size_t intermediates_at = at;
  while (at < end && Byte(bytes, at) >= 0x20 && Byte(bytes, at) <= 0x2F) ++at;
  if (const std::optional<Step> unread = UnreadFinalByte(bytes, at, state)) return *unread;
  const std::uint8_t final_byte = Byte(bytes, at);
  const std::size_t length = at + 1;

  std::array<int, kMostParameters> values{};
  std::size_t count = 0;
  if (intermediates_at != at ||
      !ReadParameters(bytes.substr(parameters_at, intermediates_at - parameters_at), values, count)) {
    return Drop(length);
  }
  if (final_byte == 'M' && count == 0) {  // a mouse report: three more bytes follow
    return length + 3 <= bytes.size() ? Drop(length + 3) : NeedMore();
  }
  if (final_byte == 'R' && count == 2 && state.position_reports > 0) {  // an answer that came late
    --state.position_reports;
    return Drop(length);
  }
  const int modifier = count >= 2 ? values[1] : 1;
  if (final_byte == 'u' && count <= 2 && values[0] == kKittyPause) {
    if (modifier == kAltModifier) return Control(length, text::HostControl::kHoldClock);
    return modifier == kCtrlModifier ? Break(length) : Pause(length);  // Ctrl+Pause is Break
  }
  if (count == 2) {
    if (const text::HostControl control = ControlOfSequence(final_byte, values[0], modifier);
        control != text::HostControl::kNone)
      return Control(length, control);
  }
  if (count > 2 || !PlainOrShifted(modifier)) return Drop(length);
  if (final_byte == '~') {
    if (values[0] == 200) state.in_paste = true;
    return Key(length, TildeKey(values[0]));
  }
  if (final_byte == 'Z') return Key(length, count == 0 ? kKeyTab : 0);  // Shift-Tab
  // Cursor keys and F1-F4 come as CSI A or CSI 1;2A: the first number, if any, is 1.
  if (count > 0 && values[0] != 1) return Drop(length);
  return Key(length, CursorKey(final_byte));
}

// ESC O x: cursor keys and F1-F4 in the application modes, and the keypad in application keypad
// mode; older xterms put a modifier digit before the final byte.
Step DecodeSingleShift(std::string_view bytes, KeyDecoderState& state) {
  std::size_t at = 2;
  const std::size_t end = std::min(bytes.size(), kLongestSequence);
  while (at < end && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) ++at;
  if (const std::optional<Step> unread = UnreadFinalByte(bytes, at, state)) return *unread;
  const std::uint8_t final_byte = Byte(bytes, at);
  const std::size_t length = at + 1;
  std::array<int, kMostParameters> values{};
  std::size_t count = 0;
  if (!ReadParameters(bytes.substr(2, at - 2), values, count)) return Drop(length);
  if (count > 0 && !PlainOrShifted(values[count - 1])) return Drop(length);
  if (final_byte == 'M') return Key(length, kKeyEnter);
  if (final_byte >= 'j' && final_byte <= 'y') {  // keypad * + , - . / 0-9
    return Key(length, KeystrokeForCharacter(static_cast<std::uint8_t>(final_byte - 0x40)));
  }
  if (final_byte == 'X') return Key(length, KeystrokeForCharacter('='));
  return Key(length, CursorKey(final_byte));
}

Step DecodeEscape(std::string_view bytes, KeyDecoderState& state) {
  if (bytes.size() == 1) return NeedMore();
  switch (bytes[1]) {
    case '[': return DecodeControlSequence(bytes, state);
    case 'O': return DecodeSingleShift(bytes, state);
    case kEscape: return Key(1, kKeyEscape);  // Esc pressed twice
    default: break;
  }
  if (StringIntroducer(bytes[1])) return BeginString(2, false, state);
  // Alt+Ctrl-S: Ctrl-S is the terminal's Pause, so this is Alt+Pause, which holds the clock.
  if (bytes[1] == kCtrlS) return Control(2, text::HostControl::kHoldClock);
  // Esc before a key is that key with Alt.
  const Step alt = DecodePlain(bytes.substr(1));
  return alt.length == 0 ? NeedMore() : Drop(1 + alt.length);
}

// Inside a bracketed paste: text only. Line ends are Enter, tabs Tab; other control bytes, and
// any sequence but the paste's end, are dropped.
Step DecodePasted(std::string_view bytes, KeyDecoderState& state) {
  const std::uint8_t byte = Byte(bytes, 0);
  if (byte == kEscape) {
    if (bytes.substr(0, kPasteEnd.size()) == kPasteEnd) {
      state.in_paste = false;
      return Drop(kPasteEnd.size());
    }
    if (kPasteEnd.substr(0, bytes.size()) == bytes) return NeedMore();
    const Step sequence = DecodeEscape(bytes, state);
    return sequence.length == 0 ? NeedMore() : Drop(sequence.length);
  }
  if (byte == '\r' || byte == '\n') return Key(1, kKeyEnter);
  if (byte == '\t') return Key(1, kKeyTab);
  if (byte < 0x20 || byte == 0x7F) return Drop(1);
  return DecodePlainOrString(bytes, state);
}

Step Decode(std::string_view bytes, KeyDecoderState& state);

// Inside a control string: its text (bytes 20h-7Eh and 80h-FFh) is dropped up to its end, BEL or
// ST (ESC \, or 9Ch after an 8-bit introducer). As in a terminal, any other control byte ends it
// too and is then read on its own (an ESC as the start of what follows); and past the longest
// string what follows is read as keys again.
Step SkipControlString(std::string_view bytes, KeyDecoderState& state) {
  std::size_t at = 0;
  for (; at < bytes.size(); ++at, ++state.string_length) {
    const std::uint8_t byte = Byte(bytes, at);
    if (state.string_length == KeyDecoder::kLongestControlString) break;
    if (byte == kBell || (byte == kStringTerminator && state.eight_bit_string)) {
      state.in_string = false;
      return Drop(at + 1);
    }
    if (byte == kEscape) {
      if (at + 1 == bytes.size()) return Drop(at);  // at 0: more must come
      if (bytes[at + 1] == '\\') {
        state.in_string = false;
        return Drop(at + 2);
      }
      break;
    }
    if (byte < 0x20 || byte == 0x7F) break;
  }
  if (at == bytes.size()) return Drop(at);
  state.in_string = false;
  return at > 0 ? Drop(at) : Decode(bytes, state);
}

// The rest of a sequence that was too long: its parameter and intermediate bytes and its final
// byte are dropped as they come; a byte outside the grammar ends it and is read on its own.
Step SkipRestOfSequence(std::string_view bytes, KeyDecoderState& state) {
  std::size_t at = 0;
  while (at < bytes.size() && Byte(bytes, at) >= 0x20 && Byte(bytes, at) <= 0x3F) ++at;
  if (at == bytes.size()) return Drop(at);
  state.skipping = false;
  if (Byte(bytes, at) >= 0x40 && Byte(bytes, at) <= 0x7E) ++at;
  return at > 0 ? Drop(at) : Decode(bytes, state);
}

Step Decode(std::string_view bytes, KeyDecoderState& state) {
  if (state.in_string) return SkipControlString(bytes, state);
  if (state.skipping) return SkipRestOfSequence(bytes, state);
  if (state.in_paste) return DecodePasted(bytes, state);
  if (bytes[0] == kEscape) return DecodeEscape(bytes, state);
  return DecodePlainOrString(bytes, state);
}

}  // namespace

void KeyDecoder::Push(const char* bytes, std::size_t count) {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes, count);
}

std::optional<DecodedKey> KeyDecoder::Next() {
  pending_ = false;
  while (start_ < buffer_.size()) {
    const Step step = Decode(std::string_view(buffer_).substr(start_), state_);
    if (step.length == 0) {
      pending_ = true;
      return std::nullopt;
    }
    start_ += step.length;
    if (step.is_break) return DecodedKey{true, 0};
    if (step.control != text::HostControl::kNone) return DecodedKey{false, 0, step.control};
    if (step.is_pause) return DecodedKey{false, 0, text::HostControl::kNone, true};
    if (step.keystroke != 0) return DecodedKey{false, step.keystroke};
  }
  return std::nullopt;
}

void KeyDecoder::ExpectPositionReports(int count) { state_.position_reports = std::max(count, 0); }

int KeyDecoder::PendingWaitMs() const { return pending_ || state_.in_string ? kEscapeWaitMs : -1; }

std::optional<DecodedKey> KeyDecoder::Flush() {
  if (pending_) {
    // Only the unfinished key is left: the bytes after it would have been part of it.
    const bool lone_escape =
        !state_.in_paste && !state_.in_string && buffer_.size() - start_ == 1 && buffer_[start_] == kEscape;
    buffer_.clear();
    start_ = 0;
    pending_ = false;
    state_.in_string = false;
    if (lone_escape) return DecodedKey{false, kKeyEscape};
  }
  state_.in_string = false;
  return Next();
}

}  // namespace platform::host::display::terminal
