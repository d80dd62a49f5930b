#include "platform/machine/pc/bios_data_area.h"

#include "platform/machine/text_mode.h"

namespace platform::machine::pc {

void BiosDataArea::Reset() {
  bytes_.fill(0);
  set_word(kBdaKeyboardHead, kBdaKeyboardBufferStart);
  set_word(kBdaKeyboardTail, kBdaKeyboardBufferStart);
  set_word(kBdaKeyboardBufferStartPointer, kBdaKeyboardBufferStart);
  set_word(kBdaKeyboardBufferEndPointer, kBdaKeyboardBufferEnd);
  set_byte(kBdaVideoMode, 3);
  set_word(kBdaScreenColumns, kTextColumns);
  set_word(kBdaCursorShape, 0x0D0E);
}

bool KeyboardBuffer::Put(std::uint16_t keystroke) {
  const std::uint16_t tail = bda_.word(kBdaKeyboardTail);
  const std::uint16_t next = Next(tail);
  if (next == bda_.word(kBdaKeyboardHead)) return false;
  bda_.set_word(tail, keystroke);
  bda_.set_word(kBdaKeyboardTail, next);
  return true;
}

std::uint16_t KeyboardBuffer::Take() {
  const std::uint16_t head = bda_.word(kBdaKeyboardHead);
  const std::uint16_t keystroke = bda_.word(head);
  bda_.set_word(kBdaKeyboardHead, Next(head));
  return keystroke;
}

void KeyboardBuffer::Clear() {
  bda_.set_word(kBdaKeyboardHead, kBdaKeyboardBufferStart);
  bda_.set_word(kBdaKeyboardTail, kBdaKeyboardBufferStart);
}

int KeyboardBuffer::Count() const {
  const int head = bda_.word(kBdaKeyboardHead);
  const int tail = bda_.word(kBdaKeyboardTail);
  const int size = kBdaKeyboardBufferEnd - kBdaKeyboardBufferStart;
  return ((tail - head + size) % size) / 2;
}

}  // namespace platform::machine::pc
