#pragma once

// The 8-bit screen level of each 6-bit DAC level, written out: bit replication, the level's
// six bits followed by its top two (63 gives 255, 42 gives 170, 21 gives 85).

#include <array>
#include <cstdint>

namespace test_reference {

inline constexpr std::array<std::uint8_t, 64> kScreenLevel = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,   //
    65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,  //
    130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,  //
    195, 199, 203, 207, 211, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255,
};

}  // namespace test_reference
