#include "platform/host/display/window/sdl_keys.h"

namespace platform::host::display::window {

namespace {

struct SdlNamedKey {
  SDL_Keycode key;
  text::NamedKey named;
};

constexpr SdlNamedKey kNamedKeys[] = {
    {SDLK_RETURN, text::NamedKey::kEnter},
    {SDLK_KP_ENTER, text::NamedKey::kEnter},
    {SDLK_BACKSPACE, text::NamedKey::kBackspace},
    {SDLK_ESCAPE, text::NamedKey::kEscape},
    {SDLK_TAB, text::NamedKey::kTab},
    {SDLK_UP, text::NamedKey::kUp},
    {SDLK_DOWN, text::NamedKey::kDown},
    {SDLK_LEFT, text::NamedKey::kLeft},
    {SDLK_RIGHT, text::NamedKey::kRight},
    {SDLK_HOME, text::NamedKey::kHome},
    {SDLK_END, text::NamedKey::kEnd},
    {SDLK_PAGEUP, text::NamedKey::kPageUp},
    {SDLK_PAGEDOWN, text::NamedKey::kPageDown},
    {SDLK_INSERT, text::NamedKey::kInsert},
    {SDLK_DELETE, text::NamedKey::kDelete},
    {SDLK_PAUSE, text::NamedKey::kPause},
    {SDLK_NUMLOCKCLEAR, text::NamedKey::kNumLock},
    {SDLK_F1, text::NamedKey::kF1},
    {SDLK_F2, text::NamedKey::kF2},
    {SDLK_F3, text::NamedKey::kF3},
    {SDLK_F4, text::NamedKey::kF4},
    {SDLK_F5, text::NamedKey::kF5},
    {SDLK_F6, text::NamedKey::kF6},
    {SDLK_F7, text::NamedKey::kF7},
    {SDLK_F8, text::NamedKey::kF8},
    {SDLK_F9, text::NamedKey::kF9},
    {SDLK_F10, text::NamedKey::kF10},
    {SDLK_F11, text::NamedKey::kF11},
    {SDLK_F12, text::NamedKey::kF12},
};

}  // namespace

SDL_Keycode KeyOf(const SDL_Keysym& keysym) {
  if (keysym.scancode >= SDL_SCANCODE_F1 && keysym.scancode <= SDL_SCANCODE_F12)
    return SDL_SCANCODE_TO_KEYCODE(keysym.scancode);
  return keysym.sym;
}

KeyAction KeyDownAction(SDL_Keycode key, std::uint16_t modifiers) {
  const text::KeyModifiers held{(modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0};
  if (held.ctrl && key >= SDLK_a && key <= SDLK_z)
    return text::CtrlLetterAction(static_cast<char>('a' + (key - SDLK_a)));
  for (const auto& [sdl_key, named] : kNamedKeys) {
    if (key == sdl_key) return text::NamedKeyAction(named, held);
  }
  return {};
}

}  // namespace platform::host::display::window
