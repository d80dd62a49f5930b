#include "platform/host/picture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::host::picture {

namespace {

// libpng reports errors by longjmp; everything that needs cleaning up lives outside the
// function that calls setjmp, so the jump skips no destructor.
bool WriteRows(std::FILE* file, const Image& image, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const char* path, const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    std::fprintf(stderr, "nocarrier: no picture to write to %s\n", path);
    return false;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "nocarrier: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = info && WriteRows(file, image, png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "nocarrier: writing %s failed\n", path);
    std::remove(path);
  }
  return written;
}

}  // namespace platform::host::picture
