#include "platform/host/picture/scanline_colours.h"

#include "platform/machine/dac_changes.h"

namespace platform::host::picture {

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
  machine::DacChangeWalker changes(frame);
  for (int scanline = 0; scanline < machine::kDisplayedScanlines; ++scanline) {
    changes.ShowUpTo(scanline, 0, [&dac](const machine::DacChange& change) { dac[change.index] = change.colour; });
    FillScanline(frame, dac, scanline, out);
  }
}

}  // namespace platform::host::picture
