#include "effects/raster_bar.h"

#include "effects/palette.h"
#include "pages/page_store.h"
#include "pages/show_page.h"
#include "platform/dos/hardware.h"
#include "platform/dos/program_data.h"

namespace effects {

namespace {

PROGRAM_DATA std::uint16_t FrameCounter;  // frames of the band so far; picks the table entry
PROGRAM_DATA std::uint16_t Target;        // the table entry of the current frame
PROGRAM_DATA std::uint16_t LineCounter;   // scanlines to count above the band (the loop's CX)
PROGRAM_DATA std::uint8_t Level;          // red level of the band's next scanline

constexpr std::uint16_t kTableMask = 0x7F;
constexpr std::uint8_t kTopLevel = 63;

// Poll the input status until `bit` reads set, or clear.
void WaitUntilSet(std::uint8_t bit) { platform::dos::WaitInputStatus(bit, bit); }
void WaitUntilClear(std::uint8_t bit) { platform::dos::WaitInputStatus(bit, 0); }
// The counted loop `mov cx,count / @@l: wait until clear / wait until set / loop @@l` on the
// display-inactive bit: the ends of `count` displayed scanlines.
void CountScanlineEnds(std::uint16_t count) {
  platform::dos::WaitInputStatusRises(platform::dos::kDisplayInactive, count);
}

// In the blanking after a displayed scanline, DAC register 0 takes `Level` for the next one.
void WriteBandScanline() {
  WaitUntilSet(platform::dos::kDisplayInactive);
  platform::dos::WriteDacRegister(0, Level, 0, 0);
  WaitUntilClear(platform::dos::kDisplayInactive);
}

}  // namespace

void TitleReveal() {
  pages::ShowPage(pages::TitlePage);
  RunRasterBar();
}

void RunRasterBar() {
  CapturePalette(SavedPalette);
  FadePalette(BlackPalette, FadeSteps);

  FrameCounter = 0;
  for (;;) {
    // Interrupts held back for the whole frame: no key or timer interrupt may cost a scanline.
    platform::dos::MaskInterrupts();
    WaitUntilSet(platform::dos::kVerticalRetrace);
    WaitUntilClear(platform::dos::kVerticalRetrace);
    Target = BarTable[FrameCounter & kTableMask];
    // Count scanlines 0 to Target: until the display, then until the blanking, Target + 1
    // times over. Display enable stays off through the vertical blanking, so count k ends with
    // scanline k.
    LineCounter = Target + 1;
    CountScanlineEnds(LineCounter);
    for (Level = 0; Level <= kTopLevel; ++Level) {
      WriteBandScanline();
    }
    for (Level = kTopLevel;; --Level) {
      WriteBandScanline();
      if (Level == 0) break;
    }
    ++FrameCounter;
    platform::dos::UnmaskInterrupts();
    if (platform::dos::KeyBufferNotEmpty()) break;
  }

  platform::dos::DiscardKeyBuffer();
  platform::dos::WriteDacRegister(0, 0, 0, 0);
  FadePalette(SavedPalette, FadeSteps);
}

}  // namespace effects
