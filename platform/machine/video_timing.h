#pragma once

// Timing of the 80x25 colour text mode (mode 3) as a VGA BIOS programs the CRTC:
//   horizontal: total 5Fh (100 characters), display end 4Fh (80)
//   vertical:   total 1BFh (449 scanlines), display end 18Fh (400), retrace 19Ch to 19Dh
// with the 28.322 MHz dot clock and 9-dot characters: 31.469 kHz lines, 70.087 Hz frames.
// Only display end and the vertical retrace are modelled: the border and blanking between
// them are one stretch of "display disabled" (the renderer draws a border of its own size).
//
// 3DAh (R): Input Status #1
//   bit 0  display disabled: from display end to the start of the next displayed line
//          (characters 80-99 of every scanline, all of scanlines 400-448)
//   bit 3  vertical retrace in progress (scanlines 412-413)
//   the other bits read as 0. A read also resets the attribute controller's flip-flop.

#include <cstdint>

#include "platform/machine/clock.h"

namespace platform::machine {

inline constexpr std::uint16_t kInputStatusPort = 0x3DA;

inline constexpr int kDotsPerCharacter = 9;
inline constexpr int kCharactersPerScanline = 100;
inline constexpr int kDisplayedCharacters = 80;
inline constexpr int kScanlinesPerFrame = 449;
inline constexpr int kDisplayedScanlines = 400;
inline constexpr int kVerticalRetraceFirstScanline = 412;
inline constexpr int kVerticalRetraceEndScanline = 414;  // first scanline after the retrace

inline constexpr int kDisplayedDotsPerScanline = kDisplayedCharacters * kDotsPerCharacter;  // 720
inline constexpr Dots kDotsPerScanline = kCharactersPerScanline * kDotsPerCharacter;        // 900
inline constexpr Dots kDotsPerFrame = kDotsPerScanline * kScanlinesPerFrame;                // 404,100

// The card publishes a frame at its vertical display end: scanline 400 begins, the last
// displayed scanline has been drawn.
inline constexpr Dots kPublishOffsetInFrame = kDotsPerScanline * kDisplayedScanlines;

inline constexpr std::uint8_t kStatusDisplayDisabled = 0x01;
inline constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

// The status from a time on, and the first time after it at which the status reads otherwise.
struct InputStatusSpan {
  std::uint8_t value;
  Dots until;
};

// The span at `dot` into scanline `scanline`, which began at `line_start` (frame 0 begins with
// displayed scanline 0 at time 0).
constexpr InputStatusSpan InputStatusSpanIn(int scanline, int dot, Dots line_start) {
  if (scanline < kDisplayedScanlines) {
    if (dot < kDisplayedDotsPerScanline) return {0, line_start + kDisplayedDotsPerScanline};
    // Display end of the last displayed scanline is also the vertical display end.
    if (scanline + 1 < kDisplayedScanlines) return {kStatusDisplayDisabled, line_start + kDotsPerScanline};
  }
  const Dots frame_start = line_start - static_cast<Dots>(scanline) * kDotsPerScanline;
  if (scanline < kVerticalRetraceFirstScanline) {
    return {kStatusDisplayDisabled, frame_start + static_cast<Dots>(kVerticalRetraceFirstScanline) * kDotsPerScanline};
  }
  if (scanline < kVerticalRetraceEndScanline) {
    return {kStatusDisplayDisabled | kStatusVerticalRetrace,
            frame_start + static_cast<Dots>(kVerticalRetraceEndScanline) * kDotsPerScanline};
  }
  return {kStatusDisplayDisabled, frame_start + kDotsPerFrame};
}

// The first time at or after `time` at which a vertical retrace begins.
constexpr Dots NextVerticalRetraceStart(Dots time) {
  constexpr Dots kRetraceInFrame = static_cast<Dots>(kVerticalRetraceFirstScanline) * kDotsPerScanline;
  const Dots retrace = time - time % kDotsPerFrame + kRetraceInFrame;
  return retrace >= time ? retrace : retrace + kDotsPerFrame;
}

}  // namespace platform::machine
