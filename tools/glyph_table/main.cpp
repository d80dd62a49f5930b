// nocarrier-glyph-table OUTPUT.cpp: rasterises the VGA font once and writes its glyphs as a
// source file, for the builds that cannot read a font at run time.

#include <cstdio>
#include <fstream>

#include "platform/host/picture/vga_font.h"
#include "tools/glyph_table/glyph_table_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: nocarrier-glyph-table OUTPUT.cpp\n", stderr);
    return 2;
  }
  try {
    const platform::host::picture::VgaFont& font = platform::host::picture::SharedVgaFont();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    tools::glyph_table::WriteGlyphTable(font, out);
    out.close();
    if (!out) {
      std::fprintf(stderr, "nocarrier-glyph-table: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const platform::host::picture::FontUnavailable& error) {
    std::fprintf(stderr, "nocarrier-glyph-table: %s\n", error.what());
    return 1;
  }
  return 0;
}
