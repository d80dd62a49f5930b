#include "platform/host/window/sdl_keys.h"

namespace platform::host::window {

namespace {

struct SdlNamedKey {
  SDL_Keycode key;
  NamedKey named;
};

constexpr SdlNamedKey kNamedKeys[] = {
    {SDLK_RETURN, NamedKey::kEnter},
    {SDLK_KP_ENTER, NamedKey::kEnter},
    {SDLK_BACKSPACE, NamedKey::kBackspace},
    {SDLK_ESCAPE, NamedKey::kEscape},
    {SDLK_TAB, NamedKey::kTab},
    {SDLK_UP, NamedKey::kUp},
    {SDLK_DOWN, NamedKey::kDown},
    {SDLK_LEFT, NamedKey::kLeft},
    {SDLK_RIGHT, NamedKey::kRight},
    {SDLK_HOME, NamedKey::kHome},
    {SDLK_END, NamedKey::kEnd},
    {SDLK_PAGEUP, NamedKey::kPageUp},
    {SDLK_PAGEDOWN, NamedKey::kPageDown},
    {SDLK_INSERT, NamedKey::kInsert},
    {SDLK_DELETE, NamedKey::kDelete},
    {SDLK_PAUSE, NamedKey::kPause},
    {SDLK_F1, NamedKey::kF1},
    {SDLK_F2, NamedKey::kF2},
    {SDLK_F3, NamedKey::kF3},
    {SDLK_F4, NamedKey::kF4},
    {SDLK_F5, NamedKey::kF5},
    {SDLK_F6, NamedKey::kF6},
    {SDLK_F7, NamedKey::kF7},
    {SDLK_F8, NamedKey::kF8},
    {SDLK_F9, NamedKey::kF9},
    {SDLK_F10, NamedKey::kF10},
    {SDLK_F11, NamedKey::kF11},
    {SDLK_F12, NamedKey::kF12},
};

}  // namespace

KeyAction KeyDownAction(SDL_Keycode key, std::uint16_t modifiers) {
  const KeyModifiers held{(modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0};
  if (held.ctrl && key >= SDLK_a && key <= SDLK_z) return CtrlLetterAction(static_cast<char>('a' + (key - SDLK_a)));
  for (const auto& [sdl_key, named] : kNamedKeys) {
    if (key == sdl_key) return NamedKeyAction(named, held);
  }
  return {};
}

}  // namespace platform::host::window
