#pragma once

// The VGA card in the 80x25 colour text mode: 32 KiB of text memory at B800:0000, the DAC,
// the attribute controller and the CRTC, and the assembly of each displayed frame. The card
// decodes its ports and hands each access to the register group it belongs to:
//   3C0h-3C1h attribute controller (vga_attribute_controller.h)
//   3C6h-3C9h DAC (vga_dac.h)
//   3D4h-3D5h CRTC (vga_crtc.h)
//   3DAh      Input Status #1 (video_timing.h), read through the machine
// Other ports read FFh and ignore writes.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/machine/clock.h"
#include "platform/machine/frame.h"
#include "platform/machine/pc/vga_attribute_controller.h"
#include "platform/machine/pc/vga_crtc.h"
#include "platform/machine/pc/vga_dac.h"
#include "platform/machine/video_timing.h"

namespace platform::machine::pc {

inline constexpr std::size_t kTextMemoryBytes = 32 * 1024;

class VgaCard {
 public:
  VgaCard();

  // The state a VGA BIOS leaves after setting mode 3: blank screen in 07h, cursor top left.
  void SetMode3();

  // Every port but 3DAh, which the machine reads itself: its status follows the beam, which the
  // machine keeps (machine.h).
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value, Dots now);

  // The four writes of one DAC entry: `index` to 3C8h, then red, green and blue to 3C9h, the
  // blue one at `blue_time`, which is when the entry changes.
  void WriteDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Dots blue_time);
  // The same where the caller knows the beam: the blue write on `dot` (0-899) of `scanline`
  // (0-448) of the frame being drawn.
  void WriteDacEntryOnScanline(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                               int scanline, int dot) {
    const DacEntry entry = dac_.WriteEntry(index, red, green, blue);
    RecordDacChangeOnScanline(index, entry, scanline, dot);
  }

  std::array<std::uint8_t, kTextMemoryBytes>& text_memory() { return text_memory_; }
  const std::array<std::uint8_t, kTextMemoryBytes>& text_memory() const { return text_memory_; }
  VgaDac& dac() { return dac_; }
  VgaAttributeController& attribute_controller() { return attribute_controller_; }
  VgaCrtc& crtc() { return crtc_; }

  // Displayed scanline 0 of frame `number` begins: the DAC as it stands is what the frame starts with.
  void BeginFrame(std::uint64_t number, Dots start_time);
  // Vertical display end: completes the frame that the beam has just drawn, and notes whether
  // it looks as the one finished before it.
  const Frame& FinishFrame(std::uint32_t beep_count, bool program_ended = false);

 private:
  void RecordDacChange(std::uint8_t index, Dots now);
  void RecordDacChangeOnScanline(std::uint8_t index, DacEntry entry, int scanline, int dot) {
    // The pixel being drawn keeps its colour; the next one has the new.
    int x = dot + 1;
    if (x >= kDisplayedDotsPerScanline) {
      ++scanline;
      x = 0;
    }
    if (scanline >= kDisplayedScanlines) return;  // shows from the next frame
    if (frame_->dac_change_count == kMaxDacChangesPerFrame) {
      frame_->dac_changes_overflowed = true;
      return;
    }
    frame_->dac_changes[static_cast<std::size_t>(frame_->dac_change_count++)] = {
        static_cast<std::uint16_t>(scanline), static_cast<std::uint16_t>(x), index, entry};
  }

  std::array<std::uint8_t, kTextMemoryBytes> text_memory_{};
  VgaDac dac_;
  VgaAttributeController attribute_controller_;
  VgaCrtc crtc_;
  // The frame being drawn and the one finished before it, which it is compared with.
  std::unique_ptr<Frame[]> frames_;
  Frame* frame_;
  Frame* before_;
  bool finished_any_ = false;
};

}  // namespace platform::machine::pc
