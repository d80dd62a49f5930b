#include "platform/machine/vga_dac.h"

namespace platform::machine {

DacTable StandardTextModeDac() {
  DacTable table{};
  for (int n = 0; n < 64; ++n) {
    auto level = [n](int primary_bit, int secondary_bit) {
      return static_cast<std::uint8_t>(((n >> primary_bit) & 1) * 0x2A + ((n >> secondary_bit) & 1) * 0x15);
    };
    table[static_cast<std::size_t>(n)] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return table;
}

void VgaDac::Reset() {
  entries_ = StandardTextModeDac();
  pel_mask_ = 0xFF;
  write_index_ = read_index_ = 0;
  write_phase_ = read_phase_ = 0;
  pending_red_ = pending_green_ = 0;
  last_address_was_read_ = false;
}

std::uint8_t VgaDac::Read(std::uint16_t port) {
  switch (port) {
    case 0x3C6: return pel_mask_;
    case 0x3C7: return last_address_was_read_ ? 0x03 : 0x00;
    case 0x3C8: return write_index_;
    case 0x3C9: {
      const DacEntry& entry = entries_[read_index_];
      const std::uint8_t level = read_phase_ == 0 ? entry.red : read_phase_ == 1 ? entry.green : entry.blue;
      if (++read_phase_ == 3) {
        read_phase_ = 0;
        ++read_index_;
      }
      return level;
    }
    default: return 0xFF;
  }
}

bool VgaDac::Write(std::uint16_t port, std::uint8_t value, std::uint8_t& changed) {
  switch (port) {
    case 0x3C6: pel_mask_ = value; return false;
    case 0x3C7:
      read_index_ = value;
      read_phase_ = 0;
      last_address_was_read_ = true;
      return false;
    case 0x3C8:
      write_index_ = value;
      write_phase_ = 0;
      last_address_was_read_ = false;
      return false;
    case 0x3C9: {
      const std::uint8_t level = value & 0x3F;
      if (write_phase_ == 0) {
        pending_red_ = level;
        write_phase_ = 1;
        return false;
      }
      if (write_phase_ == 1) {
        pending_green_ = level;
        write_phase_ = 2;
        return false;
      }
      entries_[write_index_] = {pending_red_, pending_green_, level};
      changed = write_index_++;
      write_phase_ = 0;
      return true;
    }
    default: return false;
  }
}

}  // namespace platform::machine
