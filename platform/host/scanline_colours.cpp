#include "platform/host/scanline_colours.h"

namespace platform::host {

namespace {

void FillScanline(const machine::Frame& frame, const machine::DacTable& dac, int scanline, ScanlineColours& out) {
  const auto line = static_cast<std::size_t>(scanline);
  for (int colour = 0; colour < 16; ++colour) {
    const std::uint8_t index = machine::DacIndexOfColour(frame.attributes, colour) & frame.pel_mask;
    out.text[line][static_cast<std::size_t>(colour)] = ToRgb(dac[index]);
  }
  out.border[line] = ToRgb(dac[frame.attributes.overscan & frame.pel_mask]);
}

}  // namespace

void ResolveScanlineColours(const machine::Frame& frame, ScanlineColours& out) {
  machine::DacTable dac = frame.dac;
  int next_change = 0;
  for (int scanline = 0; scanline < machine::kDisplayedScanlines; ++scanline) {
    // Changes made in the blanking before this scanline, or on the previous one after its
    // first pixel, are in effect from here.
    while (next_change < frame.dac_change_count) {
      const machine::DacChange& change = frame.dac_changes[static_cast<std::size_t>(next_change)];
      if (change.scanline > scanline || (change.scanline == scanline && change.x > 0)) break;
      dac[change.index] = change.colour;
      ++next_change;
    }
    FillScanline(frame, dac, scanline, out);
  }
}

}  // namespace platform::host
