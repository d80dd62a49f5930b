#pragma once

// What a key pressed in the window means to the PC: a BIOS keystroke, Ctrl-Break, or the
// window's own full-screen toggle. Text comes from SDL's text input (the host's layout and
// compose keys already applied); the keys that give no text come from the key-down events.

#include <SDL.h>

#include <array>
#include <cstdint>

namespace platform::host::window {

struct KeyAction {
  enum class Kind { kNone, kKeystroke, kBreak, kToggleFullScreen };
  Kind kind = Kind::kNone;
  std::uint16_t keystroke = 0;
  bool operator==(const KeyAction&) const = default;
};

// A key-down event: Enter, Backspace, Esc, Tab, F1-F12, the cursor block, Ctrl+letter;
// Ctrl-C and Ctrl-Break (Pause) as break; Alt+Enter toggles full screen. Keys that type text
// give kNone here (their keystrokes come from TextKeystrokes).
KeyAction KeyDownAction(SDL_Keycode key, std::uint16_t modifiers);

struct TextKeystrokes {
  std::array<std::uint16_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> keystrokes{};
  int count = 0;
};

// The keystrokes that type the UTF-8 `text` of a text input event: each character through
// code page 437; characters the PC cannot type are left out.
TextKeystrokes KeystrokesOfText(const char* text);

}  // namespace platform::host::window
