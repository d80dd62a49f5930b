#pragma once

// The screen of a child program that runs on a pseudo-terminal while the window shows it: an
// 80x25 terminal emulated by libvterm, read back as VGA text cells (code page 437 glyphs, the 16
// text colours), so that the window draws it as the card shows a DOS child's screen. Keys
// typed in the window become the bytes a terminal sends. Not thread-safe: its owner locks.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/frame.h"

struct VTerm;
struct VTermScreen;

namespace platform::host::display::window {

class ChildScreen {
 public:
  ChildScreen();
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  // What the child wrote to its terminal.
  void Feed(std::string_view output);

  // A key pressed in the window: Enter, Tab, Backspace, Esc, the cursor block, F1-F12, and
  // Ctrl with a letter or one of @[\]^_ and Space. False for keys that type text (TypeText
  // sends those) and keys a terminal has no bytes for.
  bool TypeKey(SDL_Keycode key, std::uint16_t modifiers);
  // Text typed in the window (UTF-8, as SDL's text input gives it); `with_alt` when typed with
  // (left) Alt held, which a terminal sends as Esc before each character.
  void TypeText(std::string_view utf8, bool with_alt = false);

  // The bytes for the child's input since the last call: typed keys, and the terminal's
  // answers to what the child asked of it (cursor position, device attributes).
  std::string TakeInput();

  // Changes with every change the child makes to the screen or cursor.
  std::uint64_t generation() const { return generation_; }
  // The child's bell rings since the screen was made.
  std::uint32_t bells() const { return bells_; }

  // The screen as the text mode shows it: the cells and the cursor (scanlines 13-14, or the
  // whole cell when the child asks for a block; shown while the child leaves it visible), the
  // attribute registers and DAC of mode 3 with blink off so that backgrounds have all 16
  // colours. Blink phases and the frame's number and times are left to the caller.
  void Draw(machine::Frame& frame) const;

 private:
  struct Callbacks;  // libvterm's screen callbacks, which update the members below

  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string input_;
  std::uint64_t generation_ = 0;
  std::uint32_t bells_ = 0;
  bool cursor_visible_ = true;
  bool block_cursor_ = false;         // the child asked for a block cursor (DECSCUSR)
  bool shape_follows_child_ = false;  // false during the terminal's own reset
};

}  // namespace platform::host::display::window
