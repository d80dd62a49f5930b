#pragma once

// The built-in demonstration (--demo): the keys a first-time visitor would press, at virtual
// times, walking the whole show. The login plays out; a few seconds of the raster bar; the
// introduction is read; the menu's 5 plays the tour; back at the menu, 6 leaves through the
// epilogue to the credits, where the program ends. No document is opened.

#include <cstdint>
#include <span>

namespace platform::host::run {

struct DemoKey {
  std::uint64_t at_ms;  // virtual time
  char character;       // '\r' is Enter; machine::KeystrokeForCharacter gives the keystroke
};

std::span<const DemoKey> DemoKeys();

// Virtual time of the demonstration's last key, which ends the program at once.
std::uint64_t DemoLastKeyMs();

}  // namespace platform::host::run
