#pragma once

// What a key pressed on the host means to the PC: a BIOS keystroke, Ctrl-Break, Pause, the
// display's own full-screen toggle, or one of the host's controls (which the PC never sees). One
// table for every display that gets key-down events and typed text (the window, the browser page);
// each maps its own key codes onto the named keys here.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host/text/host_control.h"

namespace platform::host::text {

struct KeyAction {
  // The page's script knows these by number.
  enum class Kind { kNone, kKeystroke, kBreak, kToggleFullScreen, kHostControl, kPause };
  Kind kind = Kind::kNone;
  std::uint16_t keystroke = 0;
  HostControl control = HostControl::kNone;
  bool operator==(const KeyAction&) const = default;
};

// The keys that type no text.
enum class NamedKey {
  kEnter,
  kBackspace,
  kEscape,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kPause,    // Pause/Break on a PC keyboard: Pause, with Ctrl Break
  kBreak,    // a key that is Break alone (the browser's Cancel: Ctrl+Pause)
  kNumLock,  // Pause with Ctrl
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
};

// Enter, Backspace, Esc, Tab, F1-F12 and the cursor block as their keystrokes; Pause as Pause and
// Ctrl+Pause as break, as on a PC, and Ctrl+NumLock as Pause too; Alt+Enter toggles full screen;
// the host controls' keys (host_control.h) as those.
KeyAction NamedKeyAction(NamedKey key, KeyModifiers modifiers);

// Ctrl with the letter key `letter` ('a' to 'z'): Ctrl-C is break, the others type their control
// codes. Any other character gives kNone.
KeyAction CtrlLetterAction(char letter);

inline constexpr std::size_t kMaxTextKeystrokes = 32;

struct TextKeystrokes {
  std::array<std::uint16_t, kMaxTextKeystrokes> keystrokes{};
  int count = 0;
};

// The keystrokes that type the UTF-8 `text` (the host's layout and compose keys already applied):
// each character through code page 437; characters the PC cannot type, and control characters
// (those come from their own keys), are left out. At most kMaxTextKeystrokes.
TextKeystrokes KeystrokesOfText(std::string_view text);

}  // namespace platform::host::text
