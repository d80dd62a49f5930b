#pragma once

// The picture as kitty graphics: one image id, a PNG shown over the 80x25 cells at the cursor
// without moving it. A new whole picture with the same id replaces the one shown in place, so
// the terminal never holds more than one; after it, the rows that change are replaced in the
// image shown (an edit of its one frame, which the terminal redraws at once). Quiet: the
// terminal sends no answers, which would otherwise arrive as typed keys.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::host::display::terminal::graphics {

inline constexpr int kKittyImageId = 7301;
// At most this much base64 in one escape sequence, as the protocol asks.
inline constexpr std::size_t kKittyChunkBytes = 4096;

// Appends the whole picture `png` placed over `columns` x `rows` cells from the cursor.
void AppendKittyImage(const std::vector<std::uint8_t>& png, int columns, int rows, std::string& out);

// Appends the replacement of the image's pixel rows from `top` down by `png` (as wide as the
// image, as many rows as it has).
void AppendKittyRows(const std::vector<std::uint8_t>& png, int top, std::string& out);

// Appends the deletion of the image and its data.
void AppendKittyDelete(std::string& out);

// The standard base64 of `bytes` (with padding), appended to `out`.
void AppendBase64(const unsigned char* bytes, std::size_t count, std::string& out);
std::string Base64(const unsigned char* bytes, std::size_t count);

}  // namespace platform::host::display::terminal::graphics
