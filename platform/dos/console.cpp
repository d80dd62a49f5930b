#include "platform/dos/console.h"

#include "platform/dos/attached_machine.h"
#include "platform/dos/console_start.h"
#include "platform/dos/dos.h"
#include "platform/dos/hardware.h"
#include "platform/dos/program_data.h"
#include "platform/machine/clock.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/pc/access_costs.h"
#include "platform/machine/program_terminated.h"
#include "platform/machine/text_mode.h"

namespace platform::dos {

PROGRAM_DATA std::uint8_t TextAttribute;

namespace {

constexpr int kColumns = machine::kTextColumns;
constexpr int kRows = machine::kTextRows;
constexpr int kMaxInputLine = 126;
constexpr int kMaxNumberToken = 32;

constexpr char kBackspace = 0x08;
constexpr char kBell = 0x07;
constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;
constexpr char kEscape = 0x1B;

// The console's own state: the cursor (0-based), the typed line being read, and the error
// state a malformed number leaves.
PROGRAM_DATA int cursor_column;
PROGRAM_DATA int cursor_row;
PROGRAM_DATA char input_line[kMaxInputLine];
PROGRAM_DATA int input_length;
PROGRAM_DATA int input_position;
PROGRAM_DATA bool input_line_open;  // a line has been read and its end not yet taken
PROGRAM_DATA bool console_failed;

void ShowCursor() { AttachedMachine().video_bios().SetCursorPosition(cursor_column, cursor_row); }

void NextRow() {
  if (++cursor_row == kRows) {
    cursor_row = kRows - 1;
    AttachedMachine().video_bios().ScrollUp(TextAttribute);
  }
}

// One byte to the screen: the controls move the cursor, everything else is stored.
void Output(char character) {
  switch (character) {
    case kCarriageReturn: cursor_column = 0; return;
    case kLineFeed: NextRow(); return;
    case kBackspace:
      if (cursor_column > 0) --cursor_column;
      return;
    case kBell: AttachedMachine().Beep(); return;
    default: break;
  }
  const std::uint8_t cell[2] = {static_cast<std::uint8_t>(character), TextAttribute};
  AttachedMachine().WriteTextMemory(machine::CharacterOffset(machine::TextCell(cursor_column, cursor_row)), cell, 2);
  if (++cursor_column == kColumns) {
    cursor_column = 0;
    NextRow();
  }
}

[[noreturn]] void EndOnBreak() {
  DiscardKeyBuffer();
  Output('^');
  Output('C');
  Output(kCarriageReturn);
  Output(kLineFeed);
  ShowCursor();
  EndProgram(machine::kBreakExitCode);
}

void CheckBreak() {
  if (AttachedMachine().TakeBreak()) EndOnBreak();
}

// Key tests until a keystroke waits, then the read. A break delivers a keystroke (0000h) as
// well, which ends the tests: the break is seen at the next call.
std::uint16_t ReadKey() {
  CheckBreak();
  machine::pc::Machine& pc = AttachedMachine();
  pc.WaitForKeystroke();
  return pc.keyboard_bios().ReadKey();
}

void EraseTypedCharacter() {
  --input_length;
  WriteConsoleChar(kBackspace);
  WriteConsoleChar(' ');
  WriteConsoleChar(kBackspace);
}

// The line editor: typed characters are echoed; Backspace erases one, Esc the whole line. Only
// keys without a character (function and cursor keys) are ignored: Tab and the other control
// characters are stored and echoed like any other.
void ReadInputLine() {
  input_length = 0;
  input_position = 0;
  for (;;) {
    const std::uint16_t key = ReadKey();
    const auto character = static_cast<char>(machine::KeystrokeAscii(key));
    const bool extended = machine::KeystrokeAscii(key) == 0 ||
                          (machine::KeystrokeAscii(key) == 0xE0 && machine::KeystrokeScanCode(key) != 0);
    if (extended) continue;
    if (character == kCarriageReturn) {
      WriteConsoleChar(kCarriageReturn);
      WriteConsoleChar(kLineFeed);
      break;
    }
    if (character == kBackspace) {
      if (input_length > 0) EraseTypedCharacter();
    } else if (character == kEscape) {
      while (input_length > 0) EraseTypedCharacter();
    } else if (input_length < kMaxInputLine) {
      input_line[input_length++] = character;
      WriteConsoleChar(character);
    }
  }
  input_line_open = true;
}

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

int DigitValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

// An optional sign, then decimal digits, or $ and hexadecimal digits (up to 32 bits, taken as
// the two's complement pattern). False when malformed or out of range.
bool ParseNumber(const char* token, int length, std::int32_t& value) {
  int i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const bool hexadecimal = i < length && token[i] == '$';
  if (hexadecimal) ++i;
  if (i == length) return false;
  const std::uint64_t base = hexadecimal ? 16 : 10;
  const std::uint64_t limit = hexadecimal ? 0xFFFF'FFFFull : (negative ? 0x8000'0000ull : 0x7FFF'FFFFull);
  std::uint64_t magnitude = 0;
  for (; i < length; ++i) {
    const int digit = DigitValue(token[i]);
    if (digit < 0 || static_cast<std::uint64_t>(digit) >= base) return false;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = ~bits + 1u;
  value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace

void ClearConsole() {
  std::uint8_t blank[machine::kTextPageBytes];
  for (int i = 0; i < machine::kTextPageBytes; i += 2) {
    blank[i] = ' ';
    blank[i + 1] = TextAttribute;
  }
  AttachedMachine().WriteTextMemory(0, blank, sizeof blank);
  cursor_column = 0;
  cursor_row = 0;
  ShowCursor();
}

void PlaceCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_column = column - 1;
  cursor_row = row - 1;
  ShowCursor();
}

void SetForeground(int colour) { TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x70) | (colour & 0x0F)); }

void SetBackground(int colour) {
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x8F) | ((colour & 7) << 4));
}

void WriteConsoleChar(char character) {
  if (console_failed) return;
  CheckBreak();
  Output(character);
  ShowCursor();
}

void WriteConsoleText(const char* text) {
  if (console_failed) return;
  CheckBreak();
  for (; *text; ++text) Output(*text);
  ShowCursor();
}

void WriteConsoleLine() {
  if (console_failed) return;
  CheckBreak();
  Output(kCarriageReturn);
  Output(kLineFeed);
  ShowCursor();
}

std::int32_t ReadConsoleNumber() {
  if (console_failed) return 0;
  // Blanks and line ends before the number are skipped; an empty line reads the next one.
  for (;;) {
    if (!input_line_open) ReadInputLine();
    if (input_position == input_length) {
      input_line_open = false;
    } else if (IsBlank(input_line[input_position])) {
      ++input_position;
    } else {
      break;
    }
  }
  const char* token = input_line + input_position;
  int length = 0;
  while (length < kMaxNumberToken && input_position < input_length && !IsBlank(input_line[input_position])) {
    ++length;
    ++input_position;
  }
  std::int32_t value = 0;
  if (!ParseNumber(token, length, value)) {
    console_failed = true;
    return 0;
  }
  return value;
}

void SkipConsoleLine() {
  if (console_failed) return;
  if (!input_line_open) ReadInputLine();
  input_line_open = false;
  input_position = input_length;
}

bool KeyWaiting() { return AttachedMachine().keyboard_bios().KeyAvailable(); }

void WaitMilliseconds(int milliseconds) {
  if (milliseconds > 0) AttachedMachine().Spend(machine::Milliseconds(static_cast<std::uint64_t>(milliseconds)));
}

void StartConsole() {
  machine::pc::Machine& pc = AttachedMachine();
  machine::pc::VideoBios& video_bios = pc.video_bios();
  const std::uint8_t mode = video_bios.VideoMode();
  if (mode > 3 && mode != 7) video_bios.SetMode3();
  video_bios.GetCursorPosition(cursor_column, cursor_row);
  TextAttribute = static_cast<std::uint8_t>((video_bios.ReadCharacterAndAttribute() >> 8) & 0x7F);
  // The delay loop is calibrated by counting through one tick of the BIOS timer.
  pc.Spend(machine::pc::kBiosTick);
}

}  // namespace platform::dos
