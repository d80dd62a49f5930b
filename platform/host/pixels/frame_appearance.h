#pragma once

// Whether two frames show the same picture: everything RenderFrame reads is equal (the frame
// number, its time and the beep count are not part of the picture). Lets a display skip
// presenting a frame that would change nothing.

#include "platform/machine/frame.h"

namespace platform::host::pixels {

bool LooksTheSame(const machine::Frame& a, const machine::Frame& b);

}  // namespace platform::host::pixels
