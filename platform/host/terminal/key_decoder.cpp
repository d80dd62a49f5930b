#include "platform/host/terminal/key_decoder.h"

#include <termkey.h>

#include <stdexcept>

#include "platform/host/code_page_437.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::terminal {

namespace {

using namespace platform::machine;

std::uint16_t KeystrokeOfSymbol(TermKeySym symbol) {
  switch (symbol) {
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER: return kKeyEnter;
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL: return kKeyBackspace;
    case TERMKEY_SYM_ESCAPE: return kKeyEscape;
    case TERMKEY_SYM_TAB: return kKeyTab;
    case TERMKEY_SYM_SPACE: return KeystrokeForCharacter(' ');
    case TERMKEY_SYM_UP: return kKeyUp;
    case TERMKEY_SYM_DOWN: return kKeyDown;
    case TERMKEY_SYM_LEFT: return kKeyLeft;
    case TERMKEY_SYM_RIGHT: return kKeyRight;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND: return kKeyHome;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT: return kKeyEnd;
    case TERMKEY_SYM_PAGEUP: return kKeyPageUp;
    case TERMKEY_SYM_PAGEDOWN: return kKeyPageDown;
    case TERMKEY_SYM_INSERT: return kKeyInsert;
    case TERMKEY_SYM_DELETE: return kKeyDelete;
    default: return 0;
  }
}

std::uint16_t KeystrokeOfCharacter(long codepoint, int modifiers) {
  if ((modifiers & TERMKEY_KEYMOD_CTRL) != 0) {
    // Ctrl with a letter (or one of @[\]^_) types the control character 00h-1Fh.
    if (codepoint >= 'a' && codepoint <= 'z') codepoint -= 'a' - 'A';
    if (codepoint < '@' || codepoint > '_') return 0;
    return KeystrokeForCharacter(static_cast<std::uint8_t>(codepoint - '@'));
  }
  if (codepoint >= 0x20 && codepoint < 0x7F) return KeystrokeForCharacter(static_cast<std::uint8_t>(codepoint));
  // Beyond ASCII: the code page 437 character, typed on the PC with Alt and the numeric pad.
  const int byte = codepoint >= 0x80 ? CodePage437ByteOf(static_cast<char32_t>(codepoint)) : -1;
  return byte >= 0x80 ? KeystrokeForCharacter(static_cast<std::uint8_t>(byte)) : 0;
}

std::optional<DecodedKey> Translate(const TermKeyKey& key) {
  // Alt combinations, and Ctrl with other keys than characters, give keystrokes that no
  // part of the presentation reads; they are left out, as are mouse reports.
  if ((key.modifiers & TERMKEY_KEYMOD_ALT) != 0) return std::nullopt;
  if ((key.modifiers & TERMKEY_KEYMOD_CTRL) != 0 && key.type != TERMKEY_TYPE_UNICODE) return std::nullopt;
  std::uint16_t keystroke = 0;
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      if ((key.modifiers & TERMKEY_KEYMOD_CTRL) != 0 && (key.code.codepoint == 'c' || key.code.codepoint == 'C')) {
        return DecodedKey{true, 0};
      }
      keystroke = KeystrokeOfCharacter(key.code.codepoint, key.modifiers);
      break;
    case TERMKEY_TYPE_KEYSYM: keystroke = KeystrokeOfSymbol(key.code.sym); break;
    case TERMKEY_TYPE_FUNCTION: keystroke = FunctionKeystroke(key.code.number); break;
    default: break;
  }
  if (keystroke == 0) return std::nullopt;
  return DecodedKey{false, keystroke};
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term)
    : termkey_(termkey_new_abstract(term != nullptr ? term : "", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS)) {
  if (termkey_ == nullptr) throw std::runtime_error("libtermkey could not start");
}

KeyDecoder::~KeyDecoder() { termkey_destroy(termkey_); }

void KeyDecoder::Push(const char* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t taken = termkey_push_bytes(termkey_, bytes, count);
    if (taken == 0 || taken == static_cast<std::size_t>(-1)) {
      // The buffer is full of keys not taken yet: drop the oldest rather than the newest.
      TermKeyKey skipped;
      if (termkey_getkey_force(termkey_, &skipped) == TERMKEY_RES_NONE) return;
      continue;
    }
    bytes += taken;
    count -= taken;
  }
}

std::optional<DecodedKey> KeyDecoder::Next() {
  TermKeyKey key;
  for (;;) {
    const TermKeyResult result = termkey_getkey(termkey_, &key);
    pending_ = result == TERMKEY_RES_AGAIN;
    if (result != TERMKEY_RES_KEY) return std::nullopt;
    if (auto decoded = Translate(key)) return decoded;
  }
}

int KeyDecoder::PendingWaitMs() const { return pending_ ? termkey_get_waittime(termkey_) : -1; }

std::optional<DecodedKey> KeyDecoder::Flush() {
  TermKeyKey key;
  pending_ = false;
  for (;;) {
    if (termkey_getkey_force(termkey_, &key) != TERMKEY_RES_KEY) return std::nullopt;
    if (auto decoded = Translate(key)) return decoded;
  }
}

}  // namespace platform::host::terminal
