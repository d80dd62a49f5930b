#pragma once

// The BIOS data area at 0040:0000, as far as this machine uses it.
//   0040:0017  keyboard shift flags
//   0040:0018  more shift flags: bit 3, Pause is holding the machine
//   0040:001A  keyboard buffer head: offset of the next keystroke to read
//   0040:001C  keyboard buffer tail: offset where the next keystroke goes
//   0040:001E  keyboard buffer, 16 words up to 003Dh (one always stays free: 15 keystrokes)
//   0040:0049  current video mode
//   0040:004A  columns on screen
//   0040:0050  cursor position of page 0: column, row (0-based)
//   0040:0060  cursor shape: end scanline, start scanline
//   0040:0071  bit 7: Ctrl-Break was pressed
//   0040:0080  keyboard buffer start offset, 0040:0082 end offset

#include <array>
#include <cstdint>

namespace platform::machine::pc {

inline constexpr std::uint16_t kBdaShiftFlags2 = 0x18;
inline constexpr std::uint8_t kShiftFlags2Pause = 0x08;
inline constexpr std::uint16_t kBdaKeyboardHead = 0x1A;
inline constexpr std::uint16_t kBdaKeyboardTail = 0x1C;
inline constexpr std::uint16_t kBdaKeyboardBufferStart = 0x1E;
inline constexpr std::uint16_t kBdaKeyboardBufferEnd = 0x3E;  // one past the last word
inline constexpr std::uint16_t kBdaVideoMode = 0x49;
inline constexpr std::uint16_t kBdaScreenColumns = 0x4A;
inline constexpr std::uint16_t kBdaCursorPosition = 0x50;
inline constexpr std::uint16_t kBdaCursorShape = 0x60;
inline constexpr std::uint16_t kBdaBreakFlag = 0x71;
inline constexpr std::uint16_t kBdaKeyboardBufferStartPointer = 0x80;
inline constexpr std::uint16_t kBdaKeyboardBufferEndPointer = 0x82;

class BiosDataArea {
 public:
  BiosDataArea() { Reset(); }
  void Reset();

  std::uint8_t byte(std::uint16_t offset) const { return bytes_[offset]; }
  void set_byte(std::uint16_t offset, std::uint8_t value) { bytes_[offset] = value; }
  std::uint16_t word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1u] << 8);
  }
  void set_word(std::uint16_t offset, std::uint16_t value) {
    bytes_[offset] = static_cast<std::uint8_t>(value);
    bytes_[offset + 1u] = static_cast<std::uint8_t>(value >> 8);
  }

 private:
  std::array<std::uint8_t, 256> bytes_{};
};

// The BIOS keyboard buffer: a ring of 16 words in the data area, read at the head and filled at
// the tail; it is full when advancing the tail would reach the head.
class KeyboardBuffer {
 public:
  explicit KeyboardBuffer(BiosDataArea& bda) : bda_(bda) {}

  bool Empty() const { return bda_.word(kBdaKeyboardHead) == bda_.word(kBdaKeyboardTail); }
  // The keyboard interrupt's store: false when the buffer is full and the key was dropped.
  [[nodiscard]] bool Put(std::uint16_t keystroke);
  std::uint16_t Peek() const { return bda_.word(bda_.word(kBdaKeyboardHead)); }
  // Takes the keystroke at the head; the buffer must not be empty.
  std::uint16_t Take();
  // Head and tail back to the buffer's start: every waiting keystroke is gone.
  void Clear();
  int Count() const;

 private:
  static std::uint16_t Next(std::uint16_t offset) {
    offset = static_cast<std::uint16_t>(offset + 2);
    return offset == kBdaKeyboardBufferEnd ? kBdaKeyboardBufferStart : offset;
  }
  BiosDataArea& bda_;
};

}  // namespace platform::machine::pc
