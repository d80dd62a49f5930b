#include "platform/host/window/sdl_keys.h"

#include "platform/host/code_page_437.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::window {

namespace {

namespace keys = platform::machine;

struct KeyWithoutText {
  SDL_Keycode key;
  std::uint16_t keystroke;
};

constexpr KeyWithoutText kKeysWithoutText[] = {
    {SDLK_RETURN, keys::kKeyEnter},      {SDLK_KP_ENTER, keys::kKeyEnter}, {SDLK_BACKSPACE, keys::kKeyBackspace},
    {SDLK_ESCAPE, keys::kKeyEscape},     {SDLK_TAB, keys::kKeyTab},        {SDLK_UP, keys::kKeyUp},
    {SDLK_DOWN, keys::kKeyDown},         {SDLK_LEFT, keys::kKeyLeft},      {SDLK_RIGHT, keys::kKeyRight},
    {SDLK_HOME, keys::kKeyHome},         {SDLK_END, keys::kKeyEnd},        {SDLK_PAGEUP, keys::kKeyPageUp},
    {SDLK_PAGEDOWN, keys::kKeyPageDown}, {SDLK_INSERT, keys::kKeyInsert},  {SDLK_DELETE, keys::kKeyDelete},
};

KeyAction Keystroke(std::uint16_t keystroke) { return {KeyAction::Kind::kKeystroke, keystroke}; }

}  // namespace

KeyAction KeyDownAction(SDL_Keycode key, std::uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  if (key == SDLK_PAUSE) return {KeyAction::Kind::kBreak};
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) return {KeyAction::Kind::kToggleFullScreen};
  if (ctrl && key >= SDLK_a && key <= SDLK_z) {
    if (key == SDLK_c) return {KeyAction::Kind::kBreak};
    return Keystroke(keys::KeystrokeForCharacter(static_cast<std::uint8_t>(key - SDLK_a + 1)));
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return Keystroke(keys::FunctionKeystroke(key - SDLK_F1 + 1));
  for (const auto& [sdl_key, keystroke] : kKeysWithoutText) {
    if (key == sdl_key) return Keystroke(keystroke);
  }
  return {};
}

TextKeystrokes KeystrokesOfText(const char* text) {
  TextKeystrokes result;
  const std::string_view typed(text);
  std::size_t at = 0;
  while (at < typed.size() && result.count < static_cast<int>(result.keystrokes.size())) {
    char32_t c = 0;
    if (!DecodeUtf8(typed, at, c)) {
      ++at;  // a malformed byte types nothing
      continue;
    }
    const int byte = CodePage437ByteOf(c);
    // Only the printable characters: control codes come from their own keys.
    if (byte < 0x20) continue;
    const std::uint16_t keystroke = keys::KeystrokeForCharacter(static_cast<std::uint8_t>(byte));
    if (keystroke != 0) result.keystrokes[static_cast<std::size_t>(result.count++)] = keystroke;
  }
  return result;
}

}  // namespace platform::host::window
