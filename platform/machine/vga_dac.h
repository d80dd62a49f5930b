#pragma once

// The VGA's colour look-up table (DAC): 256 entries of three 6-bit levels.
//
// 3C6h (R/W): PEL Mask, ANDed with every colour index (FFh after mode set)
// 3C7h (W):   DAC Read Address: the entry that the next three reads of 3C9h return
// 3C7h (R):   DAC State: 00h after a write address was set, 03h after a read address
// 3C8h (R/W): DAC Write Address: the entry that the next three writes of 3C9h fill
// 3C9h (R/W): DAC Data: red, green, blue in turn; after the blue access the address
//             advances to the next entry. Only the low 6 bits of a written level are kept,
//             and the entry changes when its blue level has been written.

#include <array>
#include <cstdint>

namespace platform::machine {

struct DacEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacEntry&) const = default;
};

using DacTable = std::array<DacEntry, 256>;

// The 64-colour table a VGA BIOS loads for the colour text modes: entry n has the 6-bit rgbRGB
// value n, each colour level being 2/3 of full for its primary bit and 1/3 for its secondary bit.
DacTable StandardTextModeDac();

class VgaDac {
 public:
  VgaDac() { Reset(); }
  void Reset();

  std::uint8_t Read(std::uint16_t port);
  // Returns true when the write completed an entry; `changed` then names it.
  bool Write(std::uint16_t port, std::uint8_t value, std::uint8_t& changed);

  const DacTable& entries() const { return entries_; }
  DacEntry entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  std::uint8_t pel_mask() const { return pel_mask_; }

 private:
  DacTable entries_{};
  std::uint8_t pel_mask_ = 0xFF;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  int write_phase_ = 0;  // 0 red, 1 green, 2 blue
  int read_phase_ = 0;
  std::uint8_t pending_red_ = 0, pending_green_ = 0;
  bool last_address_was_read_ = false;
};

}  // namespace platform::machine
