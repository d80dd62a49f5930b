#include "platform/host/terminal/graphics/kitty_image.h"

#include <zlib.h>

#include <string_view>
#include <vector>

namespace platform::host::terminal::graphics {

namespace {

constexpr std::string_view kStart = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";

}  // namespace

std::string Base64(const unsigned char* bytes, std::size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((count + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= count; at += 3) {
    const unsigned value = static_cast<unsigned>(bytes[at]) << 16 | static_cast<unsigned>(bytes[at + 1]) << 8 | bytes[at + 2];
    text += kAlphabet[value >> 18 & 63];
    text += kAlphabet[value >> 12 & 63];
    text += kAlphabet[value >> 6 & 63];
    text += kAlphabet[value & 63];
  }
  if (const std::size_t left = count - at; left > 0) {
    unsigned value = static_cast<unsigned>(bytes[at]) << 16;
    if (left == 2) value |= static_cast<unsigned>(bytes[at + 1]) << 8;
    text += kAlphabet[value >> 18 & 63];
    text += kAlphabet[value >> 12 & 63];
    text += left == 2 ? kAlphabet[value >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

void AppendKittyImage(const pixels::Image& image, int columns, int rows, std::string& out) {
  // The fastest level: the picture is mostly flat colour, which compresses well at any level.
  uLongf compressed_size = compressBound(static_cast<uLong>(image.rgb.size()));
  std::vector<unsigned char> compressed(compressed_size);
  compress2(compressed.data(), &compressed_size, image.rgb.data(), static_cast<uLong>(image.rgb.size()), 1);
  const std::string data = Base64(compressed.data(), compressed_size);
  // a=T transmit and show, f=24 RGB, o=z zlib, q=2 no answers, C=1 the cursor stays, p=1 the
  // one placement (replaced, not added to).
  std::size_t at = 0;
  bool first = true;
  do {
    const std::size_t length = std::min(kKittyChunkBytes, data.size() - at);
    const bool more = at + length < data.size();
    out += kStart;
    if (first) {
      out += "a=T,f=24,o=z,q=2,C=1,i=" + std::to_string(kKittyImageId) + ",p=1,s=" + std::to_string(image.width) +
             ",v=" + std::to_string(image.height) + ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, length);
    out += kEnd;
    at += length;
    first = false;
  } while (at < data.size());
}

void AppendKittyDelete(std::string& out) {
  out += kStart;
  out += "a=d,d=I,q=2,i=" + std::to_string(kKittyImageId);
  out += kEnd;
}

}  // namespace platform::host::terminal::graphics
