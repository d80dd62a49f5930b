#include "platform/host/kiosk/caller_environment.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace platform::host::kiosk {

namespace {

constexpr std::size_t kMaxValue = 64;

// Letters, digits and the few marks that terminal and locale names use; no '/' (a path), no
// leading '.' or '-'.
bool PlainValue(std::string_view value) {
  if (value.empty() || value.size() > kMaxValue || value[0] == '.' || value[0] == '-') return false;
  for (const char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_' || c == '+' || c == '@';
    if (!plain) return false;
  }
  return true;
}

constexpr std::string_view kKept[] = {"TERM", "COLORTERM", "NO_COLOR", "LANG", "LC_ALL", "LC_CTYPE"};

}  // namespace

std::vector<std::string> CallerEnvironment(char* const* environment) {
  std::vector<std::string> kept;
  bool has_terminal = false;
  for (const std::string_view wanted : kKept) {
    for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos || text.substr(0, equals) != wanted) continue;
      // The first entry of a name is the one getenv finds; a bad value is dropped, not mended.
      if (PlainValue(text.substr(equals + 1))) {
        kept.emplace_back(text);
        has_terminal |= wanted == "TERM";
      }
      break;
    }
  }
  if (!has_terminal) kept.insert(kept.begin(), std::string("TERM=") + kDefaultTerminal);
  return kept;
}

void KeepOnlyCallerEnvironment() {
  const std::vector<std::string> kept = CallerEnvironment(environ);
  clearenv();
  for (const std::string& entry : kept) {
    const std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
}

}  // namespace platform::host::kiosk
