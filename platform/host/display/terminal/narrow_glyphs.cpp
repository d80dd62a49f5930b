#include "platform/host/display/terminal/narrow_glyphs.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/host/display/terminal/terminal_entry.h"
#include "platform/host/text/code_page_437.h"

namespace platform::host::display::terminal {

namespace {

// The ASCII look-alike of every code page 437 character; '\x01' marks the full block, shown
// solid. The half blocks keep their shape, which the big letters of the pages are drawn with:
// the upper half as '"', the lower as '_', the left and right as '[' and ']'.
constexpr std::string_view kAsciiOf =
    " oo****ooooMFdd*><|!PS_|^v><L-^v"                      // 00h
    " !\"#$%&'()*+,-./0123456789:;<=>?"                     // 20h
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"                     // 40h
    "`abcdefghijklmnopqrstuvwxyz{|}~^"                      // 60h
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"      // 80h
    ".:#|++++++|+++++++++-++++++++=+++++++++++++\x01_[]\""  // B0h
    "aBGpSsutFTOd8fen=+><()/=o..Vn2# ";                     // E0h
static_assert(kAsciiOf.size() == 256);

// The DEC special graphics character of the characters that set has: shades, lines and
// corners (double lines as single ones), and a few symbols.
char DecGraphicsOf(std::uint8_t character) {
  constexpr std::string_view kBoxes =
      "aaaxuuukkuxkjjjkmvwtqntt"
      "mlvwtqnvvwwmmllnnjl";  // B0h-DAh
  static_assert(kBoxes.size() == 0xDB - 0xB0);
  if (character >= 0xB0 && character < 0xDB) return kBoxes[character - 0xB0];
  switch (character) {
    case 0x04: return '`';  // diamond
    case 0x9C: return '}';  // pound sign
    case 0xE3: return '{';  // pi
    case 0xF1: return 'g';  // plus-minus
    case 0xF2: return 'z';  // greater or equal
    case 0xF3: return 'y';  // less or equal
    case 0xF8: return 'f';  // degree
    case 0xF9:
    case 0xFA: return '~';  // centred dot
    default: return 0;
  }
}

bool CodesetIsUtf8() {
  // The locale the environment names, without changing this process's own.
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  freelocale(locale);
  return utf8;
}

}  // namespace

GlyphSet DetectGlyphSet() {
  if (CodesetIsUtf8()) return GlyphSet::kUtf8;
  return ReadTerminalEntry(std::getenv("TERM")).line_graphics ? GlyphSet::kDecGraphics : GlyphSet::kAscii;
}

NarrowGlyph NarrowGlyphOf(char32_t glyph, GlyphSet set) {
  if (glyph >= 0x20 && glyph < 0x7F) return {static_cast<char>(glyph), false, false};
  const int byte = text::CodePage437ByteOf(glyph);
  if (byte < 0) return {'?', false, false};
  const auto character = static_cast<std::uint8_t>(byte);
  if (set == GlyphSet::kDecGraphics) {
    if (const char graphic = DecGraphicsOf(character); graphic != 0) return {graphic, true, false};
  }
  const char ascii = kAsciiOf[character];
  if (ascii == '\x01') return {' ', false, true};
  return {ascii, false, false};
}

}  // namespace platform::host::display::terminal
