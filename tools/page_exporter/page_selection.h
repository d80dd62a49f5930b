#pragma once

// Which page an export is about: a page of the compiled store, by its number or the name of its
// source in pages/art, or a page source file of one's own (so artwork can be looked at before it
// is built in).

#include <optional>
#include <string>
#include <string_view>

#include "pages/page_image.h"

namespace tools::page_exporter {

// A source or display name from the page list, a number 0-14, or a path ending in ".page".
// Reports what is wrong on standard error and yields nothing when the page cannot be had.
std::optional<pages::PageImage> SelectPage(std::string_view selection);

}  // namespace tools::page_exporter
