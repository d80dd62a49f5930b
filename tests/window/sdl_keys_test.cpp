#include "platform/host/display/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/keystrokes.h"

namespace platform::host::display::window {
namespace {

using Kind = KeyAction::Kind;

TEST(SdlKeysTest, KeysWithoutTextGiveTheirBiosKeystrokes) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyAction expected;
  };
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, {Kind::kKeystroke, 0x1C0D}},
      {SDLK_KP_ENTER, KMOD_NONE, {Kind::kKeystroke, 0x1C0D}},
      {SDLK_BACKSPACE, KMOD_NONE, {Kind::kKeystroke, 0x0E08}},
      {SDLK_ESCAPE, KMOD_NONE, {Kind::kKeystroke, 0x011B}},
      {SDLK_TAB, KMOD_NONE, {Kind::kKeystroke, 0x0F09}},
      {SDLK_F1, KMOD_NONE, {Kind::kKeystroke, 0x3B00}},
      {SDLK_F10, KMOD_NONE, {Kind::kKeystroke, 0x4400}},
      {SDLK_F11, KMOD_NONE, {Kind::kKeystroke, 0x8500}},
      {SDLK_F12, KMOD_NONE, {Kind::kKeystroke, 0x8600}},
      {SDLK_UP, KMOD_NONE, {Kind::kKeystroke, 0x4800}},
      {SDLK_LEFT, KMOD_NONE, {Kind::kKeystroke, 0x4B00}},
      {SDLK_PAGEDOWN, KMOD_NONE, {Kind::kKeystroke, 0x5100}},
      {SDLK_DELETE, KMOD_NONE, {Kind::kKeystroke, 0x5300}},
      {SDLK_a, KMOD_LCTRL, {Kind::kKeystroke, 0x1E01}},
      {SDLK_z, KMOD_RCTRL, {Kind::kKeystroke, 0x2C1A}},
      {SDLK_c, KMOD_LCTRL, {Kind::kBreak, 0}},
      {SDLK_PAUSE, KMOD_NONE, {Kind::kPause, 0}},
      {SDLK_PAUSE, KMOD_LCTRL, {Kind::kBreak, 0}},
      {SDLK_NUMLOCKCLEAR, KMOD_RCTRL, {Kind::kPause, 0}},
      {SDLK_NUMLOCKCLEAR, KMOD_NONE, {}},
      {SDLK_RETURN, KMOD_LALT, {Kind::kToggleFullScreen, 0}},
      // Typed text arrives as text input, not here.
      {SDLK_a, KMOD_NONE, {}},
      {SDLK_1, KMOD_LSHIFT, {}},
      {SDLK_SPACE, KMOD_NONE, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const Case& c : cases) {
    const KeyAction action = KeyDownAction(c.key, c.modifiers);
    EXPECT_EQ(action.kind, c.expected.kind) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    EXPECT_EQ(action.keystroke, c.expected.keystroke) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
  }
}

TEST(SdlKeysTest, TheHostControlsKeysAreTheHostsAndNeverThePcs) {
  using platform::host::text::HostControl;
  const struct {
    SDL_Keycode key;
    std::uint16_t modifiers;
    HostControl control;
  } cases[] = {
      {SDLK_PAUSE, KMOD_LALT, HostControl::kHoldClock},
      {SDLK_F5, KMOD_LCTRL, HostControl::kScreenshot},
      {SDLK_F5, KMOD_LCTRL | KMOD_LALT, HostControl::kRecording},
      {SDLK_F11, KMOD_RCTRL, HostControl::kSlower},
      {SDLK_F12, KMOD_LCTRL, HostControl::kFaster},
      {SDLK_LEFT, KMOD_LALT, HostControl::kPreviousChapter},
      {SDLK_RIGHT, KMOD_RALT, HostControl::kNextChapter},
  };
  for (const auto& c : cases) {
    const KeyAction action = KeyDownAction(c.key, c.modifiers);
    EXPECT_EQ(action.kind, Kind::kHostControl) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    EXPECT_EQ(action.control, c.control) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    EXPECT_EQ(action.keystroke, 0) << SDL_GetKeyName(c.key);
  }
  // With Ctrl+Alt the X keyboard map gives a function key as a console switch: its place counts.
  SDL_Keysym switch_vt{};
  switch_vt.scancode = SDL_SCANCODE_F5;
  switch_vt.sym = SDLK_UNKNOWN;
  EXPECT_EQ(KeyDownAction(KeyOf(switch_vt), KMOD_LCTRL | KMOD_LALT).control, HostControl::kRecording);
  // Their keys alone, or with another modifier, are the PC's.
  EXPECT_EQ(KeyDownAction(SDLK_F5, KMOD_NONE).keystroke, 0x3F00);
  EXPECT_EQ(KeyDownAction(SDLK_LEFT, KMOD_LCTRL).kind, Kind::kKeystroke);
  EXPECT_EQ(KeyDownAction(SDLK_F11, KMOD_LALT).kind, Kind::kKeystroke);
}

std::vector<std::uint16_t> Keystrokes(const char* text) {
  const TextKeystrokes typed = KeystrokesOfText(text);
  return {typed.keystrokes.begin(), typed.keystrokes.begin() + typed.count};
}

TEST(SdlKeysTest, TextIsTypedThroughCodePage437) {
  EXPECT_EQ(Keystrokes("1"), (std::vector<std::uint16_t>{0x0231}));
  EXPECT_EQ(Keystrokes("aZ ~"), (std::vector<std::uint16_t>{0x1E61, 0x2C5A, 0x3920, 0x297E}));
  // Characters of the upper half come with scan code 0, as typed with Alt and the keypad.
  EXPECT_EQ(Keystrokes("\xC3\xA9\xE2\x96\x91"), (std::vector<std::uint16_t>{0x0082, 0x00B0}));  // é ░
  // No code page 437 character: left out; a malformed sequence does not swallow the rest.
  EXPECT_EQ(Keystrokes("\xE2\x82\xAC"
                       "x"),
            (std::vector<std::uint16_t>{0x2D78}));  // €
  EXPECT_EQ(Keystrokes("\xC3"
                       "x"),
            (std::vector<std::uint16_t>{0x2D78}));
  EXPECT_EQ(Keystrokes(""), (std::vector<std::uint16_t>{}));
}

}  // namespace
}  // namespace platform::host::display::window
