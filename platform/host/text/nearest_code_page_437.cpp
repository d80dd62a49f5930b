#include "platform/host/text/nearest_code_page_437.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/host/text/code_page_437.h"

namespace platform::host::text {

namespace {

constexpr std::uint8_t kNothingNear = '?';

// The arms of each box-drawing character U+2500-U+257F as four nibbles: up, down, left, right;
// 0 none, 1 light, 2 heavy, 3 double (dashed lines count as whole, arcs as corners). 0 for the
// diagonals, which the table of near glyphs covers.
constexpr std::uint16_t kFirstBoxCharacter = 0x2500;
constexpr std::array<std::uint16_t, 128> kBoxArms = {
    0x0011, 0x0022, 0x1100, 0x2200, 0x0011, 0x0022, 0x1100, 0x2200,  // 2500 ─━│┃┄┅┆┇
    0x0011, 0x0022, 0x1100, 0x2200, 0x0101, 0x0102, 0x0201, 0x0202,  // 2508 ┈┉┊┋┌┍┎┏
    0x0110, 0x0120, 0x0210, 0x0220, 0x1001, 0x1002, 0x2001, 0x2002,  // 2510 ┐┑┒┓└┕┖┗
    0x1010, 0x1020, 0x2010, 0x2020, 0x1101, 0x1102, 0x2101, 0x1201,  // 2518 ┘┙┚┛├┝┞┟
    0x2201, 0x2102, 0x1202, 0x2202, 0x1110, 0x1120, 0x2110, 0x1210,  // 2520 ┠┡┢┣┤┥┦┧
    0x2210, 0x2120, 0x1220, 0x2220, 0x0111, 0x0121, 0x0112, 0x0122,  // 2528 ┨┩┪┫┬┭┮┯
    0x0211, 0x0221, 0x0212, 0x0222, 0x1011, 0x1021, 0x1012, 0x1022,  // 2530 ┰┱┲┳┴┵┶┷
    0x2011, 0x2021, 0x2012, 0x2022, 0x1111, 0x1121, 0x1112, 0x1122,  // 2538 ┸┹┺┻┼┽┾┿
    0x2111, 0x1211, 0x2211, 0x2121, 0x2112, 0x1221, 0x1212, 0x2122,  // 2540 ╀╁╂╃╄╅╆╇
    0x1222, 0x2221, 0x2212, 0x2222, 0x0011, 0x0022, 0x1100, 0x2200,  // 2548 ╈╉╊╋╌╍╎╏
    0x0033, 0x3300, 0x0103, 0x0301, 0x0303, 0x0130, 0x0310, 0x0330,  // 2550 ═║╒╓╔╕╖╗
    0x1003, 0x3001, 0x3003, 0x1030, 0x3010, 0x3030, 0x1103, 0x3301,  // 2558 ╘╙╚╛╜╝╞╟
    0x3303, 0x1130, 0x3310, 0x3330, 0x0133, 0x0311, 0x0333, 0x1033,  // 2560 ╠╡╢╣╤╥╦╧
    0x3011, 0x3033, 0x1133, 0x3311, 0x3333, 0x0101, 0x0110, 0x1010,  // 2568 ╨╩╪╫╬╭╮╯
    0x1001, 0x0000, 0x0000, 0x0000, 0x0010, 0x1000, 0x0001, 0x0100,  // 2570 ╰╱╲╳╴╵╶╷
    0x0020, 0x2000, 0x0002, 0x0200, 0x0012, 0x1200, 0x0021, 0x2100,  // 2578 ╸╹╺╻╼╽╾╿
};

std::uint16_t BoxArms(char32_t c) {
  if (c < kFirstBoxCharacter || c >= kFirstBoxCharacter + kBoxArms.size()) return 0;
  return kBoxArms[c - kFirstBoxCharacter];
}

// The PC has light and double lines: heavy ones become light, and a half line reaches across.
std::uint8_t NearestBoxByte(std::uint16_t arms) {
  for (int shift = 0; shift < 16; shift += 4) {
    if (((arms >> shift) & 0xF) == 2) arms = static_cast<std::uint16_t>(arms ^ (3u << shift));
  }
  switch (arms) {
    case 0x1000:
    case 0x0100: arms = 0x1100; break;
    case 0x0010:
    case 0x0001: arms = 0x0011; break;
    default: break;
  }
  for (int byte = 0xB3; byte <= 0xDA; ++byte) {
    if (BoxArms(kCodePage437[static_cast<std::size_t>(byte)]) == arms) return static_cast<std::uint8_t>(byte);
  }
  return kNothingNear;
}

// Latin Extended-A, U+0100-U+017F, without accents.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

struct NearGlyph {
  char32_t character;
  std::uint8_t byte;
};

// Characters without a glyph of their own, in code point order.
constexpr NearGlyph kNearGlyphs[] = {
    {0x00A4, 0x0F}, {0x00A6, '|'},  {0x00A8, '"'},  {0x00A9, 'c'},  {0x00AD, '-'},  {0x00AE, 'r'},  {0x00AF, '-'},
    {0x00B3, '3'},  {0x00B4, '\''}, {0x00B8, ','},  {0x00B9, '1'},  {0x00C0, 'A'},  {0x00C1, 'A'},  {0x00C2, 'A'},
    {0x00C3, 'A'},  {0x00C8, 'E'},  {0x00CA, 'E'},  {0x00CB, 'E'},  {0x00CC, 'I'},  {0x00CD, 'I'},  {0x00CE, 'I'},
    {0x00CF, 'I'},  {0x00D0, 'D'},  {0x00D2, 'O'},  {0x00D3, 'O'},  {0x00D4, 'O'},  {0x00D5, 'O'},  {0x00D7, 'x'},
    {0x00D8, 'O'},  {0x00D9, 'U'},  {0x00DA, 'U'},  {0x00DB, 'U'},  {0x00DD, 'Y'},  {0x00DE, 'P'},  {0x00E3, 'a'},
    {0x00F0, 'd'},  {0x00F5, 'o'},  {0x00F8, 'o'},  {0x00FD, 'y'},  {0x00FE, 'p'},  {0x02C6, '^'},  {0x02DC, '~'},
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x03D5, 0xED}, {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},  {0x2013, '-'},
    {0x2014, '-'},  {0x2015, '-'},  {0x2016, 0xBA}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','},  {0x201B, '\''},
    {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'},  {0x2020, '+'},  {0x2021, '+'},  {0x2023, 0x10},
    {0x2024, '.'},  {0x2026, '.'},  {0x2030, '%'},  {0x2032, '\''}, {0x2033, '"'},  {0x2039, '<'},  {0x203A, '>'},
    {0x2044, '/'},  {0x20AC, 'E'},  {0x2126, 0xEA}, {0x21D0, 0x1B}, {0x21D2, 0x1A}, {0x2205, 0xED}, {0x2208, 0xEE},
    {0x2211, 0xE4}, {0x2212, '-'},  {0x2215, '/'},  {0x2216, '\\'}, {0x2217, '*'},  {0x2218, 0xF8}, {0x2223, '|'},
    {0x2227, '^'},  {0x2228, 'v'},  {0x222A, 'U'},  {0x2236, ':'},  {0x223C, '~'},  {0x2329, '<'},  {0x232A, '>'},
    {0x2571, '/'},  {0x2572, '\\'}, {0x2573, 'X'},  {0x2581, '_'},  {0x2582, '_'},  {0x2583, 0xDC}, {0x2585, 0xDC},
    {0x2586, 0xDB}, {0x2587, 0xDB}, {0x2589, 0xDB}, {0x258A, 0xDB}, {0x258B, 0xDD}, {0x258D, 0xDD}, {0x258E, 0xDD},
    {0x258F, 0xDD}, {0x2594, 0xDF}, {0x2595, 0xDE}, {0x2596, 0xDC}, {0x2597, 0xDC}, {0x2598, 0xDF}, {0x2599, 0xDB},
    {0x259A, 0xB1}, {0x259B, 0xDB}, {0x259C, 0xDB}, {0x259D, 0xDF}, {0x259E, 0xB1}, {0x259F, 0xDB}, {0x25A1, 0xFE},
    {0x25AA, 0xFE}, {0x25AB, 0xFE}, {0x25B3, 0x1E}, {0x25B4, 0x1E}, {0x25B6, 0x10}, {0x25B8, 0x10}, {0x25BD, 0x1F},
    {0x25BE, 0x1F}, {0x25C0, 0x11}, {0x25C2, 0x11}, {0x25C6, 0x04}, {0x25C7, 0x04}, {0x25CF, 0x07}, {0x25E6, 0x09},
    {0x2605, '*'},  {0x2606, '*'},  {0x2713, 0xFB}, {0x2714, 0xFB}, {0x2715, 'x'},  {0x2716, 'x'},  {0x2717, 'x'},
    {0x2718, 'x'},  {0x3000, ' '},
};

// The Latin-1 letters made of a capital and a combining accent; the small letters are 20h on.
struct Composition {
  char32_t mark;
  char letter;
  char32_t capital;
};
constexpr Composition kCompositions[] = {
    {0x0300, 'A', 0xC0}, {0x0300, 'E', 0xC8}, {0x0300, 'I', 0xCC}, {0x0300, 'O', 0xD2}, {0x0300, 'U', 0xD9},
    {0x0301, 'A', 0xC1}, {0x0301, 'E', 0xC9}, {0x0301, 'I', 0xCD}, {0x0301, 'O', 0xD3}, {0x0301, 'U', 0xDA},
    {0x0301, 'Y', 0xDD}, {0x0302, 'A', 0xC2}, {0x0302, 'E', 0xCA}, {0x0302, 'I', 0xCE}, {0x0302, 'O', 0xD4},
    {0x0302, 'U', 0xDB}, {0x0303, 'A', 0xC3}, {0x0303, 'N', 0xD1}, {0x0303, 'O', 0xD5}, {0x0308, 'A', 0xC4},
    {0x0308, 'E', 0xCB}, {0x0308, 'I', 0xCF}, {0x0308, 'O', 0xD6}, {0x0308, 'U', 0xDC}, {0x030A, 'A', 0xC5},
    {0x0327, 'C', 0xC7},
};
constexpr char32_t kSmallYDiaeresis = 0xFF, kCapitalYDiaeresis = 0x178;

char32_t Composed(char32_t base, char32_t mark) {
  if (mark == 0x0308 && (base == 'y' || base == 'Y')) return base == 'y' ? kSmallYDiaeresis : kCapitalYDiaeresis;
  const bool small = base >= 'a' && base <= 'z';
  const char32_t capital = small ? base - 0x20 : base;
  for (const Composition& composition : kCompositions) {
    if (composition.mark == mark && static_cast<char32_t>(composition.letter) == capital) {
      return small ? composition.capital + 0x20 : composition.capital;
    }
  }
  return 0;
}

constexpr char32_t kFirstFullWidth = 0xFF01;  // fullwidth forms of ASCII 21h-7Eh
constexpr char32_t kLastFullWidth = 0xFF5E;

}  // namespace

std::uint8_t NearestCodePage437Byte(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return ' ';
  if (const int byte = CodePage437ByteOf(c); byte >= 0) return static_cast<std::uint8_t>(byte);
  if (c >= 0x100 && c < 0x100 + kLatinExtendedA.size()) return static_cast<std::uint8_t>(kLatinExtendedA[c - 0x100]);
  if (c >= kFirstFullWidth && c <= kLastFullWidth) return static_cast<std::uint8_t>(c - kFirstFullWidth + 0x21);
  if (const std::uint16_t arms = BoxArms(c); arms != 0) return NearestBoxByte(arms);
  const auto* near = std::lower_bound(std::begin(kNearGlyphs), std::end(kNearGlyphs), c,
                                      [](const NearGlyph& entry, char32_t value) { return entry.character < value; });
  if (near != std::end(kNearGlyphs) && near->character == c) return near->byte;
  return kNothingNear;
}

std::uint8_t NearestCodePage437Byte(char32_t base, char32_t mark) {
  const char32_t composed = Composed(base, mark);
  return NearestCodePage437Byte(composed != 0 ? composed : base);
}

}  // namespace platform::host::text
