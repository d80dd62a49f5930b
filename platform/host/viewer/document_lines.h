#pragma once

// A DOS text file as the lines of an 80-column screen: code page 437 bytes as they are (the card
// shows every byte as a glyph), CR LF, a lone CR or a lone LF as a line end, tabs to the next
// multiple of 8, Ctrl-Z the end of the text. Longer lines are cut at the screen's width, and
// the count of lines is bounded.

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/text_mode.h"

namespace platform::host::viewer {

inline constexpr int kLineWidth = machine::kTextColumns;
// The most lines kept; what follows is left out (a page of the size of a large novel).
inline constexpr std::size_t kMaxLines = 20000;

std::vector<std::string> DocumentLines(std::string_view bytes);

}  // namespace platform::host::viewer
