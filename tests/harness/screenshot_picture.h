// A PNG screenshot read as RGB rows, for the screenshot checks of the end-to-end tests.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace tests::harness {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

// Says why on standard error when the file cannot be read as a PNG.
inline bool Load(const char* path, Picture& picture) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", path, png.message);
    return false;
  }
  return true;
}

}  // namespace tests::harness
