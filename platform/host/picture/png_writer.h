#pragma once

// Saves an Image as an 8-bit RGB PNG file.

#include "platform/host/picture/image.h"

namespace platform::host::picture {

// False, with a message on standard error, when the file cannot be written.
[[nodiscard]] bool WritePng(const char* path, const Image& image);

}  // namespace platform::host::picture
