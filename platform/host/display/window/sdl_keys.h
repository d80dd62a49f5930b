#pragma once

// SDL's key codes onto the host's key table. Text comes from SDL's text input (the host's layout
// and compose keys already applied); the keys that give no text come from the key-down events.

#include <SDL.h>

#include <cstdint>

#include "platform/host/text/key_actions.h"

namespace platform::host::display::window {

using platform::host::text::KeyAction;
using platform::host::text::KeystrokesOfText;
using platform::host::text::TextKeystrokes;

static_assert(text::kMaxTextKeystrokes >= SDL_TEXTINPUTEVENT_TEXT_SIZE, "a text input event fits");

// A key-down event: Enter, Backspace, Esc, Tab, F1-F12, the cursor block, Ctrl+letter;
// Ctrl-C and Ctrl-Break (Pause) as break; Alt+Enter toggles full screen. Keys that type text
// give kNone here (their keystrokes come from KeystrokesOfText).
KeyAction KeyDownAction(SDL_Keycode key, std::uint16_t modifiers);

// The key of a key-down event for KeyDownAction: the function keys by their place on the
// keyboard, since with Ctrl+Alt the X keyboard map makes them console switches (XF86Switch_VT_n).
SDL_Keycode KeyOf(const SDL_Keysym& keysym);

}  // namespace platform::host::display::window
