#pragma once

// Saves an Image as an 8-bit RGB PNG file, written as recordings are: under a temporary name
// beside the one asked for and renamed when complete, so that a failure (a full disk) leaves
// whatever was under the name as it was. Only a regular file is replaced.

#include <string>
#include <string_view>

#include "platform/host/picture/image.h"

namespace platform::host::picture {

// False, with a message on standard error, when the file cannot be written.
[[nodiscard]] bool WritePng(const char* path, const Image& image);
// The same with `comment` in the file (a tEXt chunk "Comment", Latin-1 printable text) and
// nothing said: false with `error` set.
[[nodiscard]] bool WritePng(const char* path, const Image& image, std::string_view comment, std::string& error);

}  // namespace platform::host::picture
