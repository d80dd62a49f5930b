#pragma once

// A key-down event of the browser page through the host's key table: its `key` value (the
// character typed, or a name such as "Enter" or "ArrowUp") and the modifiers held.

#include <string_view>

#include "platform/host/text/key_actions.h"

namespace platform::host::display::web {

struct PageKey {
  text::KeyAction action;     // a named key or Ctrl+letter
  text::TextKeystrokes text;  // a typed character
};

// Typed characters (AltGr combinations too, which come with Ctrl and Alt) give their keystrokes;
// Ctrl+letter and the named keys their action; Alt+character, modifier keys and unknown names
// nothing.
PageKey PageKeyDown(std::string_view key, text::KeyModifiers modifiers);

}  // namespace platform::host::display::web
