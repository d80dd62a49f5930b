#include "platform/machine/pc/vga_dac.h"

namespace platform::machine::pc {

void VgaDac::Reset() {
  entries_ = StandardTextModeDac();
  pel_mask_ = 0xFF;
  write_address_ = read_address_ = 0;
  write_phase_ = read_phase_ = Phase::kRed;
  pending_red_ = pending_green_ = 0;
  last_address_was_read_ = false;
}

std::uint8_t VgaDac::ReadState() const { return last_address_was_read_ ? kDacStateReading : kDacStateWriting; }

void VgaDac::WriteReadAddress(std::uint8_t index) {
  read_address_ = index;
  read_phase_ = Phase::kRed;
  last_address_was_read_ = true;
}

void VgaDac::WriteWriteAddress(std::uint8_t index) {
  write_address_ = index;
  write_phase_ = Phase::kRed;
  last_address_was_read_ = false;
}

std::uint8_t VgaDac::ReadData() {
  const DacEntry& entry = entries_[read_address_];
  switch (read_phase_) {
    case Phase::kRed: read_phase_ = Phase::kGreen; return entry.red;
    case Phase::kGreen: read_phase_ = Phase::kBlue; return entry.green;
    case Phase::kBlue: break;
  }
  read_phase_ = Phase::kRed;
  ++read_address_;
  return entry.blue;
}

std::optional<std::uint8_t> VgaDac::WriteData(std::uint8_t value) {
  const std::uint8_t level = value & kDacLevelMask;
  switch (write_phase_) {
    case Phase::kRed:
      pending_red_ = level;
      write_phase_ = Phase::kGreen;
      return std::nullopt;
    case Phase::kGreen:
      pending_green_ = level;
      write_phase_ = Phase::kBlue;
      return std::nullopt;
    case Phase::kBlue: break;
  }
  entries_[write_address_] = {pending_red_, pending_green_, level};
  write_phase_ = Phase::kRed;
  return write_address_++;
}

}  // namespace platform::machine::pc
