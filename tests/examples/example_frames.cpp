// Describes the pictures an example made, for the examples test: every PNG screenshot and every
// frame of a WebP recording, one JSON object a line:
//   {"file": F, "start_ms": S, "duration_ms": D, "hash": H, "page": P, "page_cells": N,
//    "text": [25 rows]}
// H is a hash of the pixels (equal pictures, equal hashes); P is the page of the store whose
// picture (as the window shows a page just put up) has the most cells in common with it, and N
// how many of the 2000 cells are the same; the text is what the cells read, each cell matched to
// the nearest glyph of the VGA font and written in UTF-8. A PNG is one frame at 0 ms.
// usage: example_frames FILE...   (exit code 1 when a file cannot be read)

#include <webp/demux.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_list.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/host/text/code_page_437.h"
#include "tests/harness/screenshot_picture.h"
#include "tools/page_exporter/page_frame.h"

namespace {

namespace picture = platform::host::picture;
using pages::kPageCount;

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Frame {
  int start_ms = 0;
  int duration_ms = 0;
  picture::Image image;
};

std::uint32_t PixelAt(const picture::Image& image, int x, int y) {
  const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

bool SameCell(const picture::Image& a, const picture::Image& b, int column, int row) {
  const int x0 = picture::kBorderLeft + column * picture::kCellWidth;
  const int y0 = picture::kBorderTop + row * picture::kCellHeight;
  for (int y = y0; y < y0 + picture::kCellHeight; ++y) {
    for (int x = x0; x < x0 + picture::kCellWidth; ++x) {
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    }
  }
  return true;
}

// A glyph's 8x16 pixels as 128 bits, row 0 in the high byte of bits[0].
using GlyphBits = std::array<std::uint64_t, 2>;

GlyphBits BitsOf(const std::array<std::uint8_t, picture::kGlyphRows>& rows) {
  GlyphBits bits{};
  for (int row = 0; row < picture::kGlyphRows; ++row) bits[row / 8] |= std::uint64_t{rows[row]} << (56 - row % 8 * 8);
  return bits;
}

// The cell's pixels that differ from its top left pixel, in the glyph's layout.
GlyphBits CellBits(const picture::Image& image, int column, int row) {
  const int x0 = picture::kBorderLeft + column * picture::kCellWidth;
  const int y0 = picture::kBorderTop + row * picture::kCellHeight;
  const std::uint32_t corner = PixelAt(image, x0, y0);
  GlyphBits bits{};
  for (int y = 0; y < picture::kGlyphRows; ++y) {
    for (int x = 0; x < picture::kGlyphColumns; ++x) {
      if (PixelAt(image, x0 + x, y0 + y) != corner) bits[y / 8] |= std::uint64_t{1} << (63 - y % 8 * 8 - x);
    }
  }
  return bits;
}

class TextReader {
 public:
  TextReader() {
    const picture::VgaFont& font = picture::SharedVgaFont();
    // Printable ASCII first, so that a blank cell reads as a space and ties go to letters.
    for (int code = 0x20; code < 0x7F; ++code) order_.push_back(code);
    for (int code = 0; code < 256; ++code) {
      if (code < 0x20 || code >= 0x7F) order_.push_back(code);
    }
    for (int code = 0; code < 256; ++code) glyphs_[code] = BitsOf(font.rows[code]);
  }

  // The code whose glyph is nearest the cell, in either of its two colours.
  int CodeAt(const picture::Image& image, int column, int row) const {
    const GlyphBits cell = CellBits(image, column, row);
    int best = ' ', best_distance = 1 << 30;
    for (int code : order_) {
      const GlyphBits& glyph = glyphs_[code];
      const int as_drawn = std::popcount(cell[0] ^ glyph[0]) + std::popcount(cell[1] ^ glyph[1]);
      const int inverted = std::popcount(~cell[0] ^ glyph[0]) + std::popcount(~cell[1] ^ glyph[1]);
      const int distance = as_drawn < inverted ? as_drawn : inverted;
      if (distance < best_distance) best = code, best_distance = distance;
    }
    return best;
  }

 private:
  std::array<GlyphBits, 256> glyphs_{};
  std::vector<int> order_;
};

std::vector<picture::Image> PagePictures() {
  std::vector<picture::Image> pictures(kPageCount);
  auto frame = std::make_unique<platform::machine::Frame>();
  for (int id = 0; id < kPageCount; ++id) {
    tools::page_exporter::BuildPageFrame(pages::PageStore[id], *frame);
    picture::RenderFrame(*frame, pictures[static_cast<std::size_t>(id)]);
  }
  return pictures;
}

std::uint64_t Hash(const picture::Image& image) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t byte : image.rgb) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

bool LoadPng(const char* path, std::vector<Frame>& frames) {
  tests::harness::Picture png;
  if (!tests::harness::Load(path, png)) return false;
  Frame frame;
  frame.image.width = png.width;
  frame.image.height = png.height;
  frame.image.rgb = std::move(png.rgb);
  frames.push_back(std::move(frame));
  return true;
}

bool LoadWebp(const char* path, std::vector<Frame>& frames) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return false;
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;  // the only orders the animation decoder gives
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    std::fprintf(stderr, "%s: not a WebP file\n", path);
    return false;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  int previous_end_ms = 0;
  bool read = true;
  while (read && WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int end_ms = 0;
    read = WebPAnimDecoderGetNext(decoder, &rgba, &end_ms) != 0;
    if (!read) break;
    Frame frame;
    frame.start_ms = previous_end_ms;
    frame.duration_ms = end_ms - previous_end_ms;
    frame.image.width = static_cast<int>(info.canvas_width);
    frame.image.height = static_cast<int>(info.canvas_height);
    const std::size_t pixels = static_cast<std::size_t>(info.canvas_width) * info.canvas_height;
    frame.image.rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
      for (int c = 0; c < 3; ++c) frame.image.rgb[i * 3 + c] = rgba[i * 4 + c];
    }
    frames.push_back(std::move(frame));
    previous_end_ms = end_ms;
  }
  WebPAnimDecoderDelete(decoder);
  if (!read) std::fprintf(stderr, "%s: a frame cannot be decoded\n", path);
  return read;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void Describe(const char* path, const Frame& frame, const std::vector<picture::Image>& pages,
              const TextReader& reader) {
  std::string line = "{\"file\": ";
  AppendJsonString(line, path);
  line += ", \"start_ms\": " + std::to_string(frame.start_ms);
  line += ", \"duration_ms\": " + std::to_string(frame.duration_ms);
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(frame.image)));
  line += ", \"hash\": \"";
  line += hash;
  line += '"';

  const bool text_mode_picture =
      frame.image.width == picture::kImageWidth && frame.image.height == picture::kImageHeight;
  int best_page = -1, best_cells = -1;
  std::string rows = "[";
  if (text_mode_picture) {
    for (int id = 0; id < kPageCount; ++id) {
      int cells = 0;
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) cells += SameCell(frame.image, pages[id], column, row);
      }
      if (cells > best_cells) best_page = id, best_cells = cells;
    }
    for (int row = 0; row < kRows; ++row) {
      std::string text;
      for (int column = 0; column < kColumns; ++column) {
        char utf8[4];
        const int code = reader.CodeAt(frame.image, column, row);
        text.append(utf8, static_cast<std::size_t>(platform::host::text::EncodeUtf8(
                              platform::host::text::kCodePage437[static_cast<std::size_t>(code)], utf8)));
      }
      if (row > 0) rows += ", ";
      AppendJsonString(rows, text);
    }
  }
  rows += ']';
  line += ", \"page\": ";
  if (best_page >= 0) {
    AppendJsonString(line, pages::kPageList[static_cast<std::size_t>(best_page)].source_name);
  } else {
    line += "null";
  }
  line += ", \"page_cells\": " + std::to_string(best_cells < 0 ? 0 : best_cells);
  line += ", \"text\": " + rows + "}\n";
  std::fputs(line.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: example_frames FILE...\n");
    return 2;
  }
  const std::vector<picture::Image> pages = PagePictures();
  const TextReader reader;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<Frame> frames;
    const std::string_view path = argv[i];
    bool read = false;
    if (EndsWith(path, ".png")) {
      read = LoadPng(argv[i], frames);
    } else if (EndsWith(path, ".webp")) {
      read = LoadWebp(argv[i], frames);
    } else {
      std::fprintf(stderr, "%s: neither a .png nor a .webp\n", argv[i]);
    }
    if (!read) {
      status = 1;
      continue;
    }
    for (const Frame& frame : frames) Describe(argv[i], frame, pages, reader);
  }
  return status;
}
