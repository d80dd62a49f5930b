#include "platform/host/text/code_page_437.h"

#include <algorithm>
#include <utility>

namespace platform::host::text {

const std::array<char32_t, 256> kCodePage437 = {
    0x0020,    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 00h
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',  // 08h
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 10h
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',  // 18h
    0x0020,    0x0021,    0x0022,    0x0023,    0x0024,    0x0025,    0x0026,    0x0027,     // 20h
    0x0028,    0x0029,    0x002A,    0x002B,    0x002C,    0x002D,    0x002E,    0x002F,     // 28h
    0x0030,    0x0031,    0x0032,    0x0033,    0x0034,    0x0035,    0x0036,    0x0037,     // 30h
    0x0038,    0x0039,    0x003A,    0x003B,    0x003C,    0x003D,    0x003E,    0x003F,     // 38h
    0x0040,    0x0041,    0x0042,    0x0043,    0x0044,    0x0045,    0x0046,    0x0047,     // 40h
    0x0048,    0x0049,    0x004A,    0x004B,    0x004C,    0x004D,    0x004E,    0x004F,     // 48h
    0x0050,    0x0051,    0x0052,    0x0053,    0x0054,    0x0055,    0x0056,    0x0057,     // 50h
    0x0058,    0x0059,    0x005A,    0x005B,    0x005C,    0x005D,    0x005E,    0x005F,     // 58h
    0x0060,    0x0061,    0x0062,    0x0063,    0x0064,    0x0065,    0x0066,    0x0067,     // 60h
    0x0068,    0x0069,    0x006A,    0x006B,    0x006C,    0x006D,    0x006E,    0x006F,     // 68h
    0x0070,    0x0071,    0x0072,    0x0073,    0x0074,    0x0075,    0x0076,    0x0077,     // 70h
    0x0078,    0x0079,    0x007A,    0x007B,    0x007C,    0x007D,    0x007E,    U'\u2302',  // 78h
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 80h
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',  // 88h
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 90h
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',  // 98h
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // A0h
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',  // A8h
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // B0h
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',  // B8h
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // C0h
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',  // C8h
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // D0h
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',  // D8h
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // E0h
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',  // E8h
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // F0h
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',  // F8h
};

int CodePage437ByteOf(char32_t c) {
  if (c == U' ') return 0x20;  // 00h looks the same, but a space is a space
  // Bytes 01h-FFh by glyph, built once: every cell of a page source and every typed character
  // is looked up here.
  using Entry = std::pair<char32_t, int>;
  static const std::array<Entry, 255> kByGlyph = [] {
    std::array<Entry, 255> entries{};
    for (int byte = 1; byte < 256; ++byte)
      entries[static_cast<std::size_t>(byte - 1)] = {kCodePage437[static_cast<std::size_t>(byte)], byte};
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  const auto found = std::lower_bound(kByGlyph.begin(), kByGlyph.end(), Entry{c, 0});
  return found != kByGlyph.end() && found->first == c ? found->second : -1;
}

int EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& c) {
  if (at >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3Fu);
  }
  c = value;
  at += length;
  return true;
}

}  // namespace platform::host::text
