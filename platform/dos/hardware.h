#pragma once

// The display and keyboard hardware as the program reaches it: each operation is one access to
// the VGA card, the video BIOS, the processor's interrupt flag or the BIOS keyboard data area.

#include <cstdint>

#include "platform/machine/text_mode.h"

namespace platform::dos {

// The colour text buffer holds the screen: 80x25 cells, each a character byte and then an
// attribute byte, row by row from the top left.
inline constexpr int kScreenColumns = machine::kTextColumns;
inline constexpr int kScreenRows = machine::kTextRows;
inline constexpr int kTextBufferBytes = machine::kTextPageBytes;

// Copies a 4000-byte page image to B800:0000, byte by byte in ascending order.
void WriteTextBuffer(const std::uint8_t* image);
// INT 10h AX=1007h: the DAC register number that text colour `index` (0-15) shows.
std::uint8_t ReadPaletteRegister(std::uint8_t index);
// INT 10h AX=1015h: the colour of DAC register `index`, each level 0-63.
void ReadDacRegister(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
// Index to 3C8h, then red, green and blue to 3C9h.
void WriteDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Reads port 3DAh again and again until (status AND mask) = value, the `in al,dx / test al,mask
// / jz` loop; returns the status read last.
std::uint8_t WaitInputStatus(std::uint8_t mask, std::uint8_t value);
// `count` times over: reads port 3DAh until (status AND mask) = 0, then until it = mask, the
// counted loop `mov cx,count / @@l: in/test/jnz / in/test/jz / loop @@l` around the two waits
// (with the display-inactive bit: the ends of `count` displayed scanlines). A count of 0 reads
// nothing.
void WaitInputStatusRises(std::uint8_t mask, std::uint16_t count);
inline constexpr std::uint8_t kDisplayInactive = 0x01;  // outside the displayed area
inline constexpr std::uint8_t kVerticalRetrace = 0x08;

void MaskInterrupts();    // CLI
void UnmaskInterrupts();  // STI

// Head word at 0040:001A differs from the tail word at 0040:001C; nothing is consumed.
bool KeyBufferNotEmpty();
// Stores the tail word into the head word: every waiting keystroke is dropped.
void DiscardKeyBuffer();

}  // namespace platform::dos
