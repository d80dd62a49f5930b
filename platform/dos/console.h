#pragma once

// The console, as a DOS text program has it: a cursor and a current attribute over the colour
// text buffer, typed output, line-based number entry, a key test and a calibrated busy wait.
// Coordinates are 1-based (column, row) on the 80x25 screen.

#include <cstdint>

namespace platform::dos {

// Bits 0-3 foreground, 4-6 background, 7 blink.
extern std::uint8_t TextAttribute;

void ClearConsole();
void PlaceCursor(int column, int row);
void SetForeground(int colour);
void SetBackground(int colour);

void WriteConsoleChar(char character);
void WriteConsoleText(const char* text);
void WriteConsoleLine();

// Reads the next number from the typed input lines; see console.cpp for the token rules.
std::int32_t ReadConsoleNumber();
void SkipConsoleLine();
bool KeyWaiting();
void WaitMilliseconds(int milliseconds);

}  // namespace platform::dos
