#include "platform/host/display/web/page_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::host::display::web {
namespace {

using Kind = text::KeyAction::Kind;

std::vector<std::uint16_t> Typed(const PageKey& key) {
  return {key.text.keystrokes.begin(), key.text.keystrokes.begin() + key.text.count};
}

TEST(PageKeysTest, NamedKeysAndCtrlLettersGoThroughTheHostTable) {
  struct Case {
    const char* key;
    text::KeyModifiers modifiers;
    text::KeyAction expected;
  };
  const Case cases[] = {
      {"Enter", {}, {Kind::kKeystroke, 0x1C0D}},
      {"Backspace", {}, {Kind::kKeystroke, 0x0E08}},
      {"Escape", {}, {Kind::kKeystroke, 0x011B}},
      {"Tab", {}, {Kind::kKeystroke, 0x0F09}},
      {"ArrowUp", {}, {Kind::kKeystroke, 0x4800}},
      {"ArrowLeft", {}, {Kind::kKeystroke, 0x4B00}},
      {"PageDown", {}, {Kind::kKeystroke, 0x5100}},
      {"Delete", {}, {Kind::kKeystroke, 0x5300}},
      {"F1", {}, {Kind::kKeystroke, 0x3B00}},
      {"F10", {}, {Kind::kKeystroke, 0x4400}},
      {"F12", {}, {Kind::kKeystroke, 0x8600}},
      {"Pause", {}, {Kind::kPause, 0}},
      {"Pause", {true, false}, {Kind::kBreak, 0}},
      {"Cancel", {true, false}, {Kind::kBreak, 0}},  // Ctrl+Pause in a browser
      {"NumLock", {true, false}, {Kind::kPause, 0}},
      {"NumLock", {}, {}},
      {"c", {true, false}, {Kind::kBreak, 0}},
      {"C", {true, false}, {Kind::kBreak, 0}},  // with Shift too
      {"a", {true, false}, {Kind::kKeystroke, 0x1E01}},
      {"z", {true, false}, {Kind::kKeystroke, 0x2C1A}},
      {"Enter", {false, true}, {Kind::kToggleFullScreen, 0}},
      {"1", {true, false}, {}},  // Ctrl with a digit types nothing
      {"Shift", {}, {}},
      {"Dead", {}, {}},
      {"Unidentified", {}, {}},
      {"x", {false, true}, {}},
  };
  for (const Case& c : cases) {
    const PageKey key = PageKeyDown(c.key, c.modifiers);
    EXPECT_EQ(key.action, c.expected) << c.key << " ctrl " << c.modifiers.ctrl << " alt " << c.modifiers.alt;
    EXPECT_EQ(key.text.count, 0) << c.key;
  }
}

TEST(PageKeysTest, TypedCharactersGiveTheirKeystrokes) {
  EXPECT_EQ(Typed(PageKeyDown("6", {})), (std::vector<std::uint16_t>{0x0736}));
  EXPECT_EQ(Typed(PageKeyDown(" ", {})), (std::vector<std::uint16_t>{0x3920}));
  EXPECT_EQ(Typed(PageKeyDown("\xC3\xA9", {})), (std::vector<std::uint16_t>{0x0082}));  // é
  // AltGr arrives as Ctrl and Alt with the character it types.
  EXPECT_EQ(Typed(PageKeyDown("@", {true, true})), (std::vector<std::uint16_t>{0x0340}));
  EXPECT_EQ(PageKeyDown("@", {true, true}).action.kind, Kind::kNone);
  // A character the PC cannot type.
  EXPECT_EQ(Typed(PageKeyDown("\xE2\x82\xAC", {})), (std::vector<std::uint16_t>{}));  // €
}

}  // namespace
}  // namespace platform::host::display::web
