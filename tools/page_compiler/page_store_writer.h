#pragma once

// Writes the C++ source that defines pages::PageStore from the 15 compiled page images.

#include <ostream>
#include <span>
#include <string>

#include "pages/page_image.h"

namespace tools::page_compiler {

// `images` in PageId order; `source_names` name the page files in the generated comments.
void WritePageStoreSource(std::span<const pages::PageImage> images, std::span<const std::string> source_names,
                          std::ostream& out);

}  // namespace tools::page_compiler
