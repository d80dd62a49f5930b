#include "platform/host/web/page_keys.h"

#include "platform/host/code_page_437.h"

namespace platform::host::web {

namespace {

struct PageNamedKey {
  std::string_view name;
  NamedKey key;
};

// The key values of the UI Events standard.
constexpr PageNamedKey kNamedKeys[] = {
    {"Enter", NamedKey::kEnter},    {"Backspace", NamedKey::kBackspace},
    {"Escape", NamedKey::kEscape},  {"Tab", NamedKey::kTab},
    {"ArrowUp", NamedKey::kUp},     {"ArrowDown", NamedKey::kDown},
    {"ArrowLeft", NamedKey::kLeft}, {"ArrowRight", NamedKey::kRight},
    {"Home", NamedKey::kHome},      {"End", NamedKey::kEnd},
    {"PageUp", NamedKey::kPageUp},  {"PageDown", NamedKey::kPageDown},
    {"Insert", NamedKey::kInsert},  {"Delete", NamedKey::kDelete},
    {"Pause", NamedKey::kPause},    {"Cancel", NamedKey::kPause},  // Ctrl+Pause reports Cancel
    {"F1", NamedKey::kF1},          {"F2", NamedKey::kF2},
    {"F3", NamedKey::kF3},          {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},          {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},          {"F8", NamedKey::kF8},
    {"F9", NamedKey::kF9},          {"F10", NamedKey::kF10},
    {"F11", NamedKey::kF11},        {"F12", NamedKey::kF12},
};

bool IsOneCharacter(std::string_view key) {
  std::size_t at = 0;
  char32_t c = 0;
  return DecodeUtf8(key, at, c) && at == key.size();
}

}  // namespace

PageKey PageKeyDown(std::string_view key, KeyModifiers modifiers) {
  PageKey result;
  if (IsOneCharacter(key)) {
    if (modifiers.ctrl && !modifiers.alt) {
      const char c = key[0];
      result.action = CtrlLetterAction(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    } else if (modifiers.ctrl || !modifiers.alt) {
      result.text = KeystrokesOfText(key);
    }
    return result;
  }
  for (const auto& [name, named] : kNamedKeys) {
    if (key == name) result.action = NamedKeyAction(named, modifiers);
  }
  return result;
}

}  // namespace platform::host::web
