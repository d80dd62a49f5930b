#pragma once

// Reads a page source as the compiler is given it: a regular file (also through a link) of at
// most kMaxPageSourceBytes, never waiting on what is not one (a FIFO, a terminal) and never
// reading without end (a link to /dev/zero).

#include <cstddef>
#include <string>

namespace tools::page_compiler {

// A page source is 25 rows of 80 glyphs and their colours: a few tens of kilobytes at most.
inline constexpr std::size_t kMaxPageSourceBytes = 1 << 20;

// The whole of `path` into `text`; false with `error` ("is a directory", "not a regular
// file", "larger than ...", "cannot read: ...") otherwise.
bool ReadPageSource(const std::string& path, std::string& text, std::string& error);

}  // namespace tools::page_compiler
