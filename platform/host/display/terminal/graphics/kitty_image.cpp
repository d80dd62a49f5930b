#include "platform/host/display/terminal/graphics/kitty_image.h"

#include <algorithm>
#include <string_view>

namespace platform::host::display::terminal::graphics {

namespace {

constexpr std::string_view kStart = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";
// The bytes that make one chunk's base64.
constexpr std::size_t kChunkSource = kKittyChunkBytes / 4 * 3;

// `png` in chunks, the first with the keys `first_keys` appends, the later ones with those
// `later_keys` appends and whether more follow.
template <typename FirstKeys, typename LaterKeys>
void AppendChunks(const std::vector<std::uint8_t>& png, FirstKeys first_keys, LaterKeys later_keys, std::string& out) {
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kChunkSource, png.size() - at);
    out += kStart;
    if (at == 0) {
      first_keys();
    } else {
      later_keys();
    }
    out += at + length < png.size() ? "m=1;" : "m=0;";
    AppendBase64(png.data() + at, length, out);
    out += kEnd;
    at += length;
  } while (at < png.size());
}

}  // namespace

void AppendBase64(const unsigned char* bytes, std::size_t count, std::string& out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t write = out.size();
  out.resize(write + (count + 2) / 3 * 4);
  char* text = out.data();
  std::size_t at = 0;
  for (; at + 3 <= count; at += 3) {
    const unsigned value =
        static_cast<unsigned>(bytes[at]) << 16 | static_cast<unsigned>(bytes[at + 1]) << 8 | bytes[at + 2];
    text[write++] = kAlphabet[value >> 18 & 63];
    text[write++] = kAlphabet[value >> 12 & 63];
    text[write++] = kAlphabet[value >> 6 & 63];
    text[write++] = kAlphabet[value & 63];
  }
  if (const std::size_t left = count - at; left > 0) {
    unsigned value = static_cast<unsigned>(bytes[at]) << 16;
    if (left == 2) value |= static_cast<unsigned>(bytes[at + 1]) << 8;
    text[write++] = kAlphabet[value >> 18 & 63];
    text[write++] = kAlphabet[value >> 12 & 63];
    text[write++] = left == 2 ? kAlphabet[value >> 6 & 63] : '=';
    text[write++] = '=';
  }
}

std::string Base64(const unsigned char* bytes, std::size_t count) {
  std::string text;
  AppendBase64(bytes, count, text);
  return text;
}

void AppendKittyImage(const std::vector<std::uint8_t>& png, int columns, int rows, std::string& out) {
  if (png.empty()) return;
  // a=T transmit and show, f=100 PNG, q=2 no answers, C=1 the cursor stays, p=1 the one
  // placement (replaced, not added to), c and r the cells it covers.
  AppendChunks(
      png,
      [&] {
        out += "a=T,f=100,q=2,C=1,i=";
        out += std::to_string(kKittyImageId);
        out += ",p=1,c=";
        out += std::to_string(columns);
        out += ",r=";
        out += std::to_string(rows);
        out += ',';
      },
      [] {}, out);
}

void AppendKittyRows(const std::vector<std::uint8_t>& png, int top, std::string& out) {
  if (png.empty()) return;
  // a=f edits frame r=1, the only one, at x,y; X=1 replaces its pixels rather than blending.
  // The later chunks of a frame's data say again what they belong to: without it kitty (0.26)
  // takes them for the data of a new whole image.
  const auto later_keys = [&] {
    out += "a=f,r=1,q=2,i=";
    out += std::to_string(kKittyImageId);
    out += ',';
  };
  AppendChunks(
      png,
      [&] {
        out += "a=f,r=1,f=100,q=2,X=1,i=";
        out += std::to_string(kKittyImageId);
        out += ",x=0,y=";
        out += std::to_string(top);
        out += ',';
      },
      later_keys, out);
}

void AppendKittyDelete(std::string& out) {
  out += kStart;
  out += "a=d,d=I,q=2,i=" + std::to_string(kKittyImageId);
  out += kEnd;
}

}  // namespace platform::host::display::terminal::graphics
