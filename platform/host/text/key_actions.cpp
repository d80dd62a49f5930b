#include "platform/host/text/key_actions.h"

#include "platform/host/text/code_page_437.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::text {

namespace {

namespace keys = platform::machine;

KeyAction Keystroke(std::uint16_t keystroke) { return {KeyAction::Kind::kKeystroke, keystroke}; }

KeyAction Control(HostControl control) { return {KeyAction::Kind::kHostControl, 0, control}; }

// The host controls' keys, as a DOS emulator has them.
HostControl ControlOf(NamedKey key, KeyModifiers modifiers) {
  if (modifiers.alt && !modifiers.ctrl) {
    if (key == NamedKey::kPause) return HostControl::kHoldClock;
    if (key == NamedKey::kLeft) return HostControl::kPreviousChapter;
    if (key == NamedKey::kRight) return HostControl::kNextChapter;
  }
  if (modifiers.ctrl && key == NamedKey::kF5) return modifiers.alt ? HostControl::kRecording : HostControl::kScreenshot;
  if (modifiers.ctrl && !modifiers.alt && key == NamedKey::kF11) return HostControl::kSlower;
  if (modifiers.ctrl && !modifiers.alt && key == NamedKey::kF12) return HostControl::kFaster;
  return HostControl::kNone;
}

}  // namespace

KeyAction NamedKeyAction(NamedKey key, KeyModifiers modifiers) {
  if (const HostControl control = ControlOf(key, modifiers); control != HostControl::kNone) return Control(control);
  switch (key) {
    case NamedKey::kEnter:
      return modifiers.alt ? KeyAction{KeyAction::Kind::kToggleFullScreen} : Keystroke(keys::kKeyEnter);
    case NamedKey::kBackspace: return Keystroke(keys::kKeyBackspace);
    case NamedKey::kEscape: return Keystroke(keys::kKeyEscape);
    case NamedKey::kTab: return Keystroke(keys::kKeyTab);
    case NamedKey::kUp: return Keystroke(keys::kKeyUp);
    case NamedKey::kDown: return Keystroke(keys::kKeyDown);
    case NamedKey::kLeft: return Keystroke(keys::kKeyLeft);
    case NamedKey::kRight: return Keystroke(keys::kKeyRight);
    case NamedKey::kHome: return Keystroke(keys::kKeyHome);
    case NamedKey::kEnd: return Keystroke(keys::kKeyEnd);
    case NamedKey::kPageUp: return Keystroke(keys::kKeyPageUp);
    case NamedKey::kPageDown: return Keystroke(keys::kKeyPageDown);
    case NamedKey::kInsert: return Keystroke(keys::kKeyInsert);
    case NamedKey::kDelete: return Keystroke(keys::kKeyDelete);
    case NamedKey::kPause: return {modifiers.ctrl ? KeyAction::Kind::kBreak : KeyAction::Kind::kPause};
    case NamedKey::kBreak: return {KeyAction::Kind::kBreak};
    case NamedKey::kNumLock: return {modifiers.ctrl ? KeyAction::Kind::kPause : KeyAction::Kind::kNone};
    default: break;
  }
  return Keystroke(keys::FunctionKeystroke(static_cast<int>(key) - static_cast<int>(NamedKey::kF1) + 1));
}

KeyAction CtrlLetterAction(char letter) {
  if (letter < 'a' || letter > 'z') return {};
  if (letter == 'c') return {KeyAction::Kind::kBreak};
  return Keystroke(keys::KeystrokeForCharacter(static_cast<std::uint8_t>(letter - 'a' + 1)));
}

TextKeystrokes KeystrokesOfText(std::string_view text) {
  TextKeystrokes result;
  std::size_t at = 0;
  while (at < text.size() && result.count < static_cast<int>(result.keystrokes.size())) {
    char32_t c = 0;
    if (!DecodeUtf8(text, at, c)) {
      ++at;  // a malformed byte types nothing
      continue;
    }
    const int byte = CodePage437ByteOf(c);
    if (byte < 0x20) continue;
    const std::uint16_t keystroke = keys::KeystrokeForCharacter(static_cast<std::uint8_t>(byte));
    if (keystroke != 0) result.keystrokes[static_cast<std::size_t>(result.count++)] = keystroke;
  }
  return result;
}

}  // namespace platform::host::text
