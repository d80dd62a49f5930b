#include "platform/host/picture/vga_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/host/text/code_page_437.h"

namespace platform::host::picture {

namespace {

// Where fonts-pc puts its 8x16 VGA face on Debian, then where a local install would.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/pc/Px_IBM_VGA8.ttf",
    "/usr/share/fonts/truetype/pc/Px_IBM_VGA8.ttf",
    "/usr/local/share/fonts/pc/Px_IBM_VGA8.ttf",
};

// The face is drawn on a pixel grid of 16 pixels per em: rasterised at that size without
// anti-aliasing, every outline pixel becomes exactly one glyph pixel.
constexpr int kPixelsPerEm = 16;

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

std::string Hex(int code) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(code >> 4) & 15], kDigits[code & 15], 'h'};
}

// Blank cells on a VGA: NUL, space and the no-break space of FFh.
bool IsBlankCode(int code) { return text::kCodePage437[static_cast<std::size_t>(code)] == U' ' || code == 0xFF; }

void CopyGlyph(const FT_GlyphSlot slot, int baseline_row, std::array<std::uint8_t, kGlyphRows>& rows) {
  const FT_Bitmap& bitmap = slot->bitmap;
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const int row = baseline_row - slot->bitmap_top + static_cast<int>(y);
    if (row < 0 || row >= kGlyphRows) continue;
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      const int column = slot->bitmap_left + static_cast<int>(x);
      if (column < 0 || column >= kGlyphColumns) continue;
      if ((line[x / 8] >> (7 - x % 8)) & 1) {
        rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> column);
      }
    }
  }
}

}  // namespace

VgaFont LoadVgaFont(const std::string& path) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) throw FontUnavailable("FreeType did not start");
  const std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(raw_library);

  FT_Face raw_face = nullptr;
  if (FT_New_Face(raw_library, path.c_str(), 0, &raw_face) != 0) {
    throw FontUnavailable("cannot read the font " + path);
  }
  const std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw_face);
  if (FT_Set_Pixel_Sizes(raw_face, 0, kPixelsPerEm) != 0) {
    throw FontUnavailable("the font " + path + " cannot be drawn at 16 pixels");
  }
  const int baseline_row = static_cast<int>(raw_face->size->metrics.ascender >> 6);

  VgaFont font;
  for (int code = 0; code < 256; ++code) {
    if (IsBlankCode(code)) continue;
    const FT_UInt glyph = FT_Get_Char_Index(raw_face, text::kCodePage437[static_cast<std::size_t>(code)]);
    if (glyph == 0 || FT_Load_Glyph(raw_face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      throw FontUnavailable("the font " + path + " has no glyph for code " + Hex(code));
    }
    CopyGlyph(raw_face->glyph, baseline_row, font.rows[static_cast<std::size_t>(code)]);
  }
  return font;
}

const VgaFont& SharedVgaFont() {
  static const VgaFont font = [] {
    std::string tried;
    for (const char* path : kFontPaths) {
      try {
        return LoadVgaFont(path);
      } catch (const FontUnavailable& error) {
        tried += std::string("\n  ") + error.what();
      }
    }
    throw FontUnavailable("no VGA font found (install the Debian package fonts-pc):" + tried);
  }();
  return font;
}

}  // namespace platform::host::picture
