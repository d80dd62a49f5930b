#include "platform/host/terminal/graphics/inline_image.h"

#include <png.h>

#include <vector>

#include "platform/host/terminal/graphics/kitty_image.h"

namespace platform::host::terminal::graphics {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void Flush(png_structp) {}

// The PNG of `image`, fast to make: the picture is mostly flat colour, which compresses well at
// any level. Empty where libpng fails.
std::vector<unsigned char> EncodePng(const pixels::Image& image) {
  std::vector<unsigned char> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return bytes;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendBytes, Flush);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

void AppendInlineImage(const pixels::Image& image, int columns, int rows, std::string& out) {
  const std::vector<unsigned char> png = EncodePng(image);
  if (png.empty()) return;
  out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:";
  out += Base64(png.data(), png.size());
  out += '\a';
}

}  // namespace platform::host::terminal::graphics
