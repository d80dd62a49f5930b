#include "platform/host/display/web/page_keys.h"

#include "platform/host/text/code_page_437.h"

namespace platform::host::display::web {

namespace {

struct PageNamedKey {
  std::string_view name;
  text::NamedKey key;
};

// The key values of the UI Events standard.
constexpr PageNamedKey kNamedKeys[] = {
    {"Enter", text::NamedKey::kEnter},     {"Backspace", text::NamedKey::kBackspace},
    {"Escape", text::NamedKey::kEscape},   {"Tab", text::NamedKey::kTab},
    {"ArrowUp", text::NamedKey::kUp},      {"ArrowDown", text::NamedKey::kDown},
    {"ArrowLeft", text::NamedKey::kLeft},  {"ArrowRight", text::NamedKey::kRight},
    {"Home", text::NamedKey::kHome},       {"End", text::NamedKey::kEnd},
    {"PageUp", text::NamedKey::kPageUp},   {"PageDown", text::NamedKey::kPageDown},
    {"Insert", text::NamedKey::kInsert},   {"Delete", text::NamedKey::kDelete},
    {"Pause", text::NamedKey::kPause},     {"Cancel", text::NamedKey::kBreak},  // Ctrl+Pause reports Cancel
    {"NumLock", text::NamedKey::kNumLock}, {"F1", text::NamedKey::kF1},
    {"F2", text::NamedKey::kF2},           {"F3", text::NamedKey::kF3},
    {"F4", text::NamedKey::kF4},           {"F5", text::NamedKey::kF5},
    {"F6", text::NamedKey::kF6},           {"F7", text::NamedKey::kF7},
    {"F8", text::NamedKey::kF8},           {"F9", text::NamedKey::kF9},
    {"F10", text::NamedKey::kF10},         {"F11", text::NamedKey::kF11},
    {"F12", text::NamedKey::kF12},
};

bool IsOneCharacter(std::string_view key) {
  std::size_t at = 0;
  char32_t c = 0;
  return text::DecodeUtf8(key, at, c) && at == key.size();
}

}  // namespace

PageKey PageKeyDown(std::string_view key, text::KeyModifiers modifiers) {
  PageKey result;
  if (IsOneCharacter(key)) {
    if (modifiers.ctrl && !modifiers.alt) {
      const char c = key[0];
      result.action = text::CtrlLetterAction(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    } else if (modifiers.ctrl || !modifiers.alt) {
      result.text = text::KeystrokesOfText(key);
    }
    return result;
  }
  for (const auto& [name, named] : kNamedKeys) {
    if (key == name) result.action = text::NamedKeyAction(named, modifiers);
  }
  return result;
}

}  // namespace platform::host::display::web
