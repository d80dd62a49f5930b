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
    {SDLK_RETURN, keys::kKeyEnter},   {SDLK_KP_ENTER, keys::kKeyEnter}, {SDLK_BACKSPACE, keys::kKeyBackspace},
    {SDLK_ESCAPE, keys::kKeyEscape},  {SDLK_TAB, keys::kKeyTab},        {SDLK_F11, keys::kKeyF11},
    {SDLK_F12, keys::kKeyF12},        {SDLK_UP, keys::kKeyUp},          {SDLK_DOWN, keys::kKeyDown},
    {SDLK_LEFT, keys::kKeyLeft},      {SDLK_RIGHT, keys::kKeyRight},    {SDLK_HOME, keys::kKeyHome},
    {SDLK_END, keys::kKeyEnd},        {SDLK_PAGEUP, keys::kKeyPageUp},  {SDLK_PAGEDOWN, keys::kKeyPageDown},
    {SDLK_INSERT, keys::kKeyInsert},  {SDLK_DELETE, keys::kKeyDelete},
};

KeyAction Keystroke(std::uint16_t keystroke) { return {KeyAction::Kind::kKeystroke, keystroke}; }

// Decodes one UTF-8 sequence at `text`, advancing it; U+FFFD for a malformed one.
char32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    c = lead & 0x07;
  } else {
    return U'\uFFFD';
  }
  for (int i = 0; i < length; ++i) {
    if ((*text & 0xC0) != 0x80) return U'\uFFFD';
    c = c << 6 | (*text++ & 0x3F);
  }
  return c;
}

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
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return Keystroke(static_cast<std::uint16_t>(keys::kKeyF1 + ((key - SDLK_F1) << 8)));
  }
  for (const auto& [sdl_key, keystroke] : kKeysWithoutText) {
    if (key == sdl_key) return Keystroke(keystroke);
  }
  return {};
}

TextKeystrokes KeystrokesOfText(const char* text) {
  TextKeystrokes result;
  const auto* next = reinterpret_cast<const unsigned char*>(text);
  while (*next != 0 && result.count < static_cast<int>(result.keystrokes.size())) {
    const int byte = CodePage437ByteOf(NextCodePoint(next));
    // Only the printable characters: control codes come from their own keys.
    if (byte < 0x20) continue;
    const std::uint16_t keystroke = keys::KeystrokeForCharacter(static_cast<std::uint8_t>(byte));
    if (keystroke != 0) result.keystrokes[static_cast<std::size_t>(result.count++)] = keystroke;
  }
  return result;
}

}  // namespace platform::host::window
