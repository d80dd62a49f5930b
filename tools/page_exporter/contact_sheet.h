#pragma once

// All pages on one picture: a grid of rendered pages, each under a label, for looking over the
// artwork at a glance.

#include <span>
#include <string>

#include "platform/host/picture/image.h"

namespace tools::page_exporter {

inline constexpr int kContactSheetColumns = 3;

// `pages` all have the same size; labels are ASCII, drawn in the VGA font above each page.
platform::host::picture::Image ComposeContactSheet(std::span<const platform::host::picture::Image> pages,
                                                   std::span<const std::string> labels);

}  // namespace tools::page_exporter
