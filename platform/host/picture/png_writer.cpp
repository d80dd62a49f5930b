#include "platform/host/picture/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/host/file/output_file.h"

namespace platform::host::picture {

namespace {

struct Output {
  file::OutputFile file;
  std::string error;
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<Output*>(png_get_io_ptr(png));
  if (!output->file.Write(data, length, output->error)) png_error(png, "write failed");
}

void FlushData(png_structp /*png*/) {}

// libpng's own messages: the reason comes from the write that failed, said once by WritePng.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp message) {
  auto* output = static_cast<Output*>(png_get_error_ptr(png));
  if (output->error.empty()) output->error = std::string("cannot make the PNG picture: ") + message;
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// libpng reports errors by longjmp; everything that needs cleaning up lives outside the
// function that calls setjmp, so the jump skips no destructor.
bool WriteRows(Output& output, const Image& image, const std::string& comment, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &output, WriteData, FlushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!comment.empty()) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>(comment.c_str());
    text.text_length = comment.size();
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const char* path, const Image& image, std::string_view comment, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    error = std::string("no picture to write to ") + path;
    return false;
  }
  Output output;
  if (!output.file.Open(path, output.error)) {
    error = output.error;
    return false;
  }
  // Printable Latin-1 only, as tEXt holds.
  std::string text;
  for (const char c : comment) {
    if (c >= ' ' && c != 0x7F) text += c;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, FailQuietly, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = info && WriteRows(output, image, text, png, info);
  png_destroy_write_struct(&png, &info);
  if (written) written = output.file.Commit(output.error);
  if (!written) error = output.error.empty() ? "cannot make the PNG picture" : output.error;
  return written;
}

bool WritePng(const char* path, const Image& image) {
  std::string error;
  if (WritePng(path, image, {}, error)) return true;
  std::fprintf(stderr, "nocarrier: %s\n", error.c_str());
  return false;
}

}  // namespace platform::host::picture
