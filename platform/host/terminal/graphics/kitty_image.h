#pragma once

// The picture as kitty graphics: one image id, transmitted whole as zlib-compressed RGB and shown
// over the 80x25 cells at the cursor without moving it. A new picture with the same id replaces
// the one shown in place, so the terminal never holds more than one. Quiet: the terminal sends
// no answers, which would otherwise arrive as typed keys.

#include <string>

#include "platform/host/pixels/image.h"

namespace platform::host::terminal::graphics {

inline constexpr int kKittyImageId = 7301;
// At most this much base64 in one escape sequence, as the protocol asks.
inline constexpr std::size_t kKittyChunkBytes = 4096;

// Appends `image` placed over `columns` x `rows` cells from the cursor.
void AppendKittyImage(const pixels::Image& image, int columns, int rows, std::string& out);

// Appends the deletion of the image and its data.
void AppendKittyDelete(std::string& out);

// The standard base64 of `bytes` (with padding).
std::string Base64(const unsigned char* bytes, std::size_t count);

}  // namespace platform::host::terminal::graphics
