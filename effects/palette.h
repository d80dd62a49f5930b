#pragma once

// The 16 colours in which text is shown: capturing them from the display and fading them to a
// target, one step per display frame at the start of each vertical retrace.

#include <array>
#include <cstdint>

namespace effects {

// Text colours 0-15, each red, green, blue as 6-bit DAC levels: entry i in bytes 3i to 3i+2.
using Palette16 = std::array<std::uint8_t, 48>;

// The normal colours, target of every fade in; captured at fixed points of the presentation.
extern Palette16 SavedPalette;
// Target of every fade out.
inline constexpr Palette16 BlackPalette{};
// Frames of every fade: the most that the signed 8-bit step arithmetic allows.
inline constexpr std::uint8_t FadeSteps = 127;

// Reads the colours that the display now shows for text colours 0-15.
void CapturePalette(Palette16& dest);
// Moves the 16 colours in a straight line from what the display shows now to `target`, over
// exactly `steps` (1-127) vertical retraces; returns when the display shows `target`.
void FadePalette(const Palette16& target, std::uint8_t steps);

}  // namespace effects
