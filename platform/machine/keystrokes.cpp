#include "platform/machine/keystrokes.h"

#include <cstring>
#include <initializer_list>

namespace platform::machine {

namespace {

// Scan codes of the US layout, by key: each row lists the unshifted and shifted characters.
struct KeyRow {
  std::uint8_t first_scan_code;
  const char* unshifted;
  const char* shifted;
};

constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

}  // namespace

std::uint16_t KeystrokeForCharacter(std::uint8_t character) {
  switch (character) {
    case '\r': return kKeyEnter;
    case '\b': return kKeyBackspace;
    case 0x1B: return kKeyEscape;
    case '\t': return kKeyTab;
    case ' ': return kKeySpace;
    default: break;
  }
  if (character >= 0x80) return character;
  for (const KeyRow& row : kRows) {
    for (const char* keys : {row.unshifted, row.shifted}) {
      if (const char* found = std::strchr(keys, character); found && character != 0) {
        return static_cast<std::uint16_t>((row.first_scan_code + (found - keys)) << 8 | character);
      }
    }
  }
  if (character >= 0x01 && character <= 0x1A) {  // Ctrl+letter: the letter's scan code
    const std::uint16_t letter = KeystrokeForCharacter(static_cast<std::uint8_t>('a' + character - 1));
    return static_cast<std::uint16_t>((letter & 0xFF00) | character);
  }
  return 0;
}

}  // namespace platform::machine
