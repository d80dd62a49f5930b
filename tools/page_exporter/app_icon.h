#pragma once

// The program's icon: the "NO" of the title page as the window draws it, centred on a black
// square and scaled to the size a desktop asks for.

#include "platform/host/picture/image.h"

namespace tools::page_exporter {

// `title` is the title page rendered as a whole frame (kImageWidth x kImageHeight).
platform::host::picture::Image DrawAppIcon(const platform::host::picture::Image& title, int size);

// `source` resampled to width x height: each new pixel the mean of the source area it covers,
// so a reduction keeps thin strokes as shades instead of dropping them.
platform::host::picture::Image ScaleImage(const platform::host::picture::Image& source, int width, int height);

}  // namespace tools::page_exporter
