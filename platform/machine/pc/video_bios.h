#pragma once

// The video BIOS (INT 10h) services the program calls, working on the card and the BIOS data
// area. Each call is one access of the machine and costs kBiosCallCost (a scroll also its
// text memory traffic).

#include <cstdint>

#include "platform/machine/pc/vga_dac.h"

namespace platform::machine::pc {

class Machine;

class VideoBios {
 public:
  explicit VideoBios(Machine& machine) : machine_(machine) {}

  void SetMode3();                                       // AX = 0003h
  std::uint8_t VideoMode();                              // AH = 0Fh
  std::uint8_t ReadPaletteRegister(std::uint8_t index);  // AX = 1007h
  DacEntry ReadDacRegister(std::uint8_t index);          // AX = 1015h
  void SetCursorPosition(int column, int row);           // AH = 02h, page 0, 0-based
  void GetCursorPosition(int& column, int& row);         // AH = 03h, page 0, 0-based
  std::uint16_t ReadCharacterAndAttribute();             // AH = 08h at the cursor: attribute << 8 | character
  void ScrollUp(std::uint8_t blank_attribute);           // AX = 0601h over the whole screen

 private:
  Machine& machine_;
};

}  // namespace platform::machine::pc
