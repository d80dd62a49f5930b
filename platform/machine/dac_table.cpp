#include "platform/machine/dac_table.h"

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

}  // namespace platform::machine
