#include "platform/host/display/terminal/graphics/png_writer.h"

#include <cstring>

namespace platform::host::display::terminal::graphics {

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

void PutWord(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// Starts a chunk of `type` in `png`; returns where it starts, for EndChunk.
std::size_t StartChunk(std::vector<std::uint8_t>& png, const char* type) {
  const std::size_t start = png.size();
  png.resize(start + 8);
  std::memcpy(png.data() + start + 4, type, 4);
  return start;
}

// Fills in the chunk's length and appends its CRC (over the type and the data).
void EndChunk(std::vector<std::uint8_t>& png, std::size_t start) {
  const std::size_t length = png.size() - start - 8;
  PutWord(png.data() + start, static_cast<std::uint32_t>(length));
  const uLong crc = crc32(0, png.data() + start + 4, static_cast<uInt>(length + 4));
  png.resize(png.size() + 4);
  PutWord(png.data() + png.size() - 4, static_cast<std::uint32_t>(crc));
}

}  // namespace

PngWriter::PngWriter() {
  // Level 1 with the run-length strategy: matches only of the byte before, which the rows of a
  // text-mode picture (runs of one colour, repeated rows as zeros) are.
  ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, 15, 8, Z_RLE) == Z_OK;
}

PngWriter::~PngWriter() {
  if (ready_) deflateEnd(&stream_);
}

const std::vector<std::uint8_t>& PngWriter::Encode(const IndexedImage& image) {
  png_.clear();
  if (!ready_ || image.width <= 0 || image.height <= 0) return png_;
  const std::size_t width = static_cast<std::size_t>(image.width);
  filtered_.resize((width + 1) * static_cast<std::size_t>(image.height));
  std::uint8_t* to = filtered_.data();
  for (int y = 0; y < image.height; ++y, to += width + 1) {
    const std::uint8_t* const row = image.pixels.data() + static_cast<std::size_t>(y) * width;
    if (y > 0 && std::memcmp(row, row - width, width) == 0) {
      to[0] = kFilterUp;
      std::memset(to + 1, 0, width);
    } else {
      to[0] = kFilterNone;
      std::memcpy(to + 1, row, width);
    }
  }

  png_.insert(png_.end(), std::begin(kSignature), std::end(kSignature));
  std::size_t chunk = StartChunk(png_, "IHDR");
  png_.resize(png_.size() + 13);
  std::uint8_t* header = png_.data() + chunk + 8;
  PutWord(header, static_cast<std::uint32_t>(image.width));
  PutWord(header + 4, static_cast<std::uint32_t>(image.height));
  header[8] = 8;   // bits a pixel
  header[9] = 3;   // colour type: palette
  header[10] = 0;  // deflate
  header[11] = 0;  // filters of the standard set
  header[12] = 0;  // not interlaced
  EndChunk(png_, chunk);

  chunk = StartChunk(png_, "PLTE");
  for (const std::uint32_t colour : image.colours) {
    png_.push_back(static_cast<std::uint8_t>(colour >> 16));
    png_.push_back(static_cast<std::uint8_t>(colour >> 8));
    png_.push_back(static_cast<std::uint8_t>(colour));
  }
  if (image.colours.empty()) png_.insert(png_.end(), 3, 0);  // a palette has at least one entry
  EndChunk(png_, chunk);

  chunk = StartChunk(png_, "IDAT");
  deflateReset(&stream_);
  const uLong bound = deflateBound(&stream_, static_cast<uLong>(filtered_.size()));
  const std::size_t data_start = png_.size();
  png_.resize(data_start + bound);
  stream_.next_in = filtered_.data();
  stream_.avail_in = static_cast<uInt>(filtered_.size());
  stream_.next_out = png_.data() + data_start;
  stream_.avail_out = static_cast<uInt>(bound);
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
    png_.clear();
    return png_;
  }
  png_.resize(data_start + stream_.total_out);
  EndChunk(png_, chunk);

  chunk = StartChunk(png_, "IEND");
  EndChunk(png_, chunk);
  return png_;
}

}  // namespace platform::host::display::terminal::graphics
