#include "tools/glyph_table/glyph_table_writer.h"

#include <cstdio>

namespace tools::glyph_table {

using platform::host::picture::kGlyphRows;

void WriteGlyphTable(const platform::host::picture::VgaFont& font, std::ostream& out) {
  out << "// Written by nocarrier-glyph-table from the rasterised VGA font; do not edit.\n"
         "// The glyphs come from Px437 IBM VGA8 of the Ultimate Oldschool PC Font Pack by VileR\n"
         "// (int10h.org, Debian package fonts-pc), licensed CC BY-SA 4.0.\n"
         "#include \"platform/host/picture/built_in_vga_font.h\"\n\n"
         "namespace platform::host::picture {\n\n"
         "const VgaFont kBuiltInVgaFont{{{\n";
  for (int code = 0; code < 256; ++code) {
    char line[16 * 6 + 32];
    int length = std::snprintf(line, sizeof line, "    {{");
    for (int row = 0; row < kGlyphRows; ++row) {
      length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), "%s0x%02X",
                              row == 0 ? "" : ", ", font.rows[static_cast<std::size_t>(code)][row]);
    }
    std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), "}},  // %02Xh\n", code);
    out << line;
  }
  out << "}}};\n\n}  // namespace platform::host::picture\n";
}

}  // namespace tools::glyph_table
