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

#include <cstdint>
#include <optional>

#include "platform/machine/dac_table.h"

namespace platform::machine::pc {

inline constexpr std::uint16_t kDacPelMaskPort = 0x3C6;
inline constexpr std::uint16_t kDacReadAddressPort = 0x3C7;  // reads give the DAC state
inline constexpr std::uint16_t kDacWriteAddressPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

inline constexpr std::uint8_t kDacStateWriting = 0x00;
inline constexpr std::uint8_t kDacStateReading = 0x03;

class VgaDac {
 public:
  VgaDac() { Reset(); }
  void Reset();

  std::uint8_t pel_mask() const { return pel_mask_; }            // 3C6h read
  void WritePelMask(std::uint8_t mask) { pel_mask_ = mask; }     // 3C6h write
  std::uint8_t ReadState() const;                                // 3C7h read
  void WriteReadAddress(std::uint8_t index);                     // 3C7h write
  std::uint8_t write_address() const { return write_address_; }  // 3C8h read
  void WriteWriteAddress(std::uint8_t index);                    // 3C8h write
  std::uint8_t ReadData();                                       // 3C9h read
  // 3C9h write: the entry it completed, once its blue level is in.
  [[nodiscard]] std::optional<std::uint8_t> WriteData(std::uint8_t value);

  // 3C8h write, then three 3C9h writes: what those four accesses do, in one. Returns the entry.
  DacEntry WriteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const DacEntry entry{static_cast<std::uint8_t>(red & kDacLevelMask),
                         static_cast<std::uint8_t>(green & kDacLevelMask),
                         static_cast<std::uint8_t>(blue & kDacLevelMask)};
    pending_red_ = entry.red;
    pending_green_ = entry.green;
    entries_[index] = entry;
    write_address_ = static_cast<std::uint8_t>(index + 1);
    write_phase_ = Phase::kRed;
    last_address_was_read_ = false;
    return entry;
  }

  const DacTable& entries() const { return entries_; }
  DacEntry entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }

 private:
  // Which level of the entry the next data access reads or writes.
  enum class Phase : std::uint8_t { kRed, kGreen, kBlue };

  DacTable entries_{};
  std::uint8_t pel_mask_ = 0xFF;
  std::uint8_t write_address_ = 0;
  std::uint8_t read_address_ = 0;
  Phase write_phase_ = Phase::kRed;
  Phase read_phase_ = Phase::kRed;
  std::uint8_t pending_red_ = 0, pending_green_ = 0;
  bool last_address_was_read_ = false;
};

}  // namespace platform::machine::pc
