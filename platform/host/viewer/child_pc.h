#pragma once

// The PC as a DOS child program has it while the presentation waits for it in EXEC: the colour
// text buffer, the card's cursor and the BIOS keyboard. The built-in viewer is such a child; the
// command gives it the emulated PC, so whatever it draws is published, shown, paced and recorded
// as the presentation's own frames are, and the keys it reads are the machine's (scripted or
// typed). Every call is an access of the machine: a halt ends the child there.

#include <cstdint>

#include "platform/machine/text_mode.h"

namespace platform::host::viewer {

class ChildPc {
 public:
  virtual ~ChildPc() = default;
  // The whole screen into B800:0000: kTextPageBytes, cells row by row, character then attribute.
  virtual void WriteScreen(const std::uint8_t* text) = 0;
  // The card's cursor off (CRTC register 0Ah, bit 5), or back as it was before.
  virtual void HideCursor(bool hidden) = 0;
  // INT 16h AH=00h: the next keystroke, waited for.
  virtual std::uint16_t ReadKey() = 0;
};

}  // namespace platform::host::viewer
