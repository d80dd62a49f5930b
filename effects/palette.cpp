#include "effects/palette.h"

#include "platform/dos/hardware.h"
#include "platform/dos/program_data.h"

namespace effects {

PROGRAM_DATA Palette16 SavedPalette;

namespace {

constexpr int kColours = 16;
constexpr int kLevels = 48;

// Lets a retrace already in progress pass, then waits for the next one to begin.
void WaitForRetraceStart() {
  platform::dos::WaitInputStatus(platform::dos::kVerticalRetrace, 0);
  platform::dos::WaitInputStatus(platform::dos::kVerticalRetrace, platform::dos::kVerticalRetrace);
}

}  // namespace

void CapturePalette(Palette16& dest) {
  for (int i = 0; i < kColours; ++i) {
    const std::uint8_t dac_register = platform::dos::ReadPaletteRegister(static_cast<std::uint8_t>(i));
    platform::dos::ReadDacRegister(dac_register, dest[3 * i], dest[3 * i + 1], dest[3 * i + 2]);
  }
}

void FadePalette(const Palette16& target, std::uint8_t steps) {
  // The caller's target may be the very palette a capture writes; the fade works from its own copy.
  const Palette16 target_copy = target;
  std::array<std::uint8_t, kColours> register_map;
  Palette16 start;
  std::array<std::int8_t, kLevels> difference;
  Palette16 step_colours;

  // The map and the start colours are read once: the fade runs from what the display shows now.
  for (int i = 0; i < kColours; ++i) {
    register_map[i] = platform::dos::ReadPaletteRegister(static_cast<std::uint8_t>(i));
    platform::dos::ReadDacRegister(register_map[i], start[3 * i], start[3 * i + 1], start[3 * i + 2]);
    for (int level = 3 * i; level < 3 * i + 3; ++level) {
      difference[level] = static_cast<std::int8_t>(target_copy[level] - start[level]);
    }
  }

  for (int k = 1; k <= steps; ++k) {
    // All arithmetic before the retrace, so that only the port writes fall into it. The quotient
    // truncates toward zero: no level reaches its target before the last step.
    for (int level = 0; level < kLevels; ++level) {
      const std::int16_t product = static_cast<std::int16_t>(static_cast<std::int8_t>(k) * difference[level]);
      const std::int8_t quotient = static_cast<std::int8_t>(product / static_cast<std::int16_t>(steps));
      step_colours[level] = static_cast<std::uint8_t>(start[level] + quotient);
    }
    WaitForRetraceStart();
    // The register number before every entry: the registers of the 16 colours are not contiguous.
    for (int i = 0; i < kColours; ++i) {
      platform::dos::WriteDacRegister(register_map[i], step_colours[3 * i], step_colours[3 * i + 1],
                                      step_colours[3 * i + 2]);
    }
  }
}

}  // namespace effects
