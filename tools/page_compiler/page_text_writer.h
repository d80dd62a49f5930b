#pragma once

// Writes the C++ source that defines the pages as text for the host's readers (the transcript,
// the plain-text display, the page's live region): each page's characters and its art layer,
// from the same sources as the page store.

#include <ostream>
#include <span>
#include <string_view>

#include "tools/page_compiler/page_source.h"

namespace tools::page_compiler {

// `pages` in PageId order, `names` their source names.
void WritePageTextSource(std::span<const ParsedPage> pages, std::span<const std::string_view> names, std::ostream& out);

}  // namespace tools::page_compiler
