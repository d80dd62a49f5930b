#pragma once

// Saves an Image as an 8-bit RGB PNG file, written as recordings are: under a temporary name
// beside the one asked for and renamed when complete, so that a failure (a full disk) leaves
// whatever was under the name as it was. Only a regular file is replaced.

#include "platform/host/picture/image.h"

namespace platform::host::picture {

// False, with a message on standard error, when the file cannot be written.
[[nodiscard]] bool WritePng(const char* path, const Image& image);

}  // namespace platform::host::picture
