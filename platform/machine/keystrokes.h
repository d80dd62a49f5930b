#pragma once

// BIOS keystroke words: scan code in the high byte, ASCII in the low byte (0 for the extended
// keys: function keys, cursor keys and the like).

#include <cstdint>

namespace platform::machine {

inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyBackspace = 0x0E08;
inline constexpr std::uint16_t kKeyEscape = 0x011B;
inline constexpr std::uint16_t kKeyTab = 0x0F09;
inline constexpr std::uint16_t kKeySpace = 0x3920;
inline constexpr std::uint16_t kKeyF1 = 0x3B00;  // F2-F10 follow: 3C00h-4400h
inline constexpr std::uint16_t kKeyF11 = 0x8500;
inline constexpr std::uint16_t kKeyF12 = 0x8600;
inline constexpr std::uint16_t kKeyHome = 0x4700;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyPageUp = 0x4900;
inline constexpr std::uint16_t kKeyLeft = 0x4B00;
inline constexpr std::uint16_t kKeyRight = 0x4D00;
inline constexpr std::uint16_t kKeyEnd = 0x4F00;
inline constexpr std::uint16_t kKeyDown = 0x5000;
inline constexpr std::uint16_t kKeyPageDown = 0x5100;
inline constexpr std::uint16_t kKeyInsert = 0x5200;
inline constexpr std::uint16_t kKeyDelete = 0x5300;
// What the keyboard interrupt stores after Ctrl-Break: no scan code, no character.
inline constexpr std::uint16_t kKeyBreak = 0x0000;

// The keystroke of function key F`number` (1-12), or 0 for another number.
constexpr std::uint16_t FunctionKeystroke(int number) {
  if (number >= 1 && number <= 10) return static_cast<std::uint16_t>(kKeyF1 + ((number - 1) << 8));
  if (number == 11) return kKeyF11;
  if (number == 12) return kKeyF12;
  return 0;
}

constexpr std::uint8_t KeystrokeAscii(std::uint16_t keystroke) { return static_cast<std::uint8_t>(keystroke); }
constexpr std::uint8_t KeystrokeScanCode(std::uint16_t keystroke) { return static_cast<std::uint8_t>(keystroke >> 8); }

// The keystroke a US keyboard produces for a character (Ctrl combinations for 01h-1Ah); 0 when
// no key gives it. Characters 80h-FFh come with scan code 0, as typed on the numeric pad with Alt.
std::uint16_t KeystrokeForCharacter(std::uint8_t character);

}  // namespace platform::machine
