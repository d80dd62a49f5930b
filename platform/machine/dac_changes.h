#pragma once

// When a DAC change shows. The card records each change with the first pixel that shows it (the
// pixel being drawn when the change is written keeps its colour): from there on, on that
// scanline and every later one of the frame. The scanline colours, the renderer, the terminal's
// cell resolver and the recorder all take the rule from here, so they agree on every pixel.

#include <algorithm>
#include <span>

#include "platform/machine/frame.h"

namespace platform::machine {

// Whether `change` shows at pixel `x` of displayed scanline `scanline`.
constexpr bool ShowsAt(const DacChange& change, int scanline, int x) {
  return change.scanline < scanline || (change.scanline == scanline && change.x <= x);
}

// The first scanline that shows `change` from its first pixel: its own when it was made before
// that pixel (in the blanking), else the next.
constexpr int FirstWholeScanline(const DacChange& change) { return change.scanline + (change.x > 0 ? 1 : 0); }

// A published frame's changes, in the order the beam meets them.
inline std::span<const DacChange> DacChangesOf(const Frame& frame) {
  return {frame.dac_changes.data(),
          static_cast<std::size_t>(std::clamp(frame.dac_change_count, 0, kMaxDacChangesPerFrame))};
}

// Goes through a frame's changes once, in beam order, handing each on when the beam reaches it.
class DacChangeWalker {
 public:
  explicit DacChangeWalker(std::span<const DacChange> changes)
      : next_(changes.data()), end_(changes.data() + changes.size()) {}
  explicit DacChangeWalker(const Frame& frame) : DacChangeWalker(DacChangesOf(frame)) {}

  // Hands `apply` each change not handed on yet that shows at pixel `x` of `scanline`, in order.
  template <typename Apply>
  void ShowUpTo(int scanline, int x, Apply&& apply) {
    for (; next_ != end_ && ShowsAt(*next_, scanline, x); ++next_) apply(*next_);
  }

  // The pixel of `scanline` from which the next change shows, or `width` when none shows on
  // `scanline` before it.
  int NextChangeOn(int scanline, int width) const {
    return next_ != end_ && next_->scanline == scanline && next_->x < width ? next_->x : width;
  }

 private:
  const DacChange* next_;
  const DacChange* end_;
};

}  // namespace platform::machine
