#include "tools/page_exporter/contact_sheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"

namespace tools::page_exporter {
namespace {

namespace picture = platform::host::picture;

constexpr int kMargin = 16;       // around and between the pages
constexpr int kLabelHeight = 24;  // a 16-row label line and its gap to the page
constexpr std::uint8_t kSheetGrey = 0x28;
constexpr std::uint8_t kLabelGrey = 0xAA;

void Fill(picture::Image& image, std::uint8_t level) { std::fill(image.rgb.begin(), image.rgb.end(), level); }

void Blit(const picture::Image& from, picture::Image& to, int left, int top) {
  for (int y = 0; y < from.height; ++y) {
    const auto source = from.rgb.begin() + static_cast<std::ptrdiff_t>(y) * from.width * 3;
    const auto target = to.rgb.begin() + (static_cast<std::ptrdiff_t>(top + y) * to.width + left) * 3;
    std::copy(source, source + from.width * 3, target);
  }
}

void DrawLabel(const std::string& text, picture::Image& image, int left, int top) {
  const auto& font = picture::SharedVgaFont();
  int x = left;
  for (const char c : text) {
    const auto& glyph = font.rows[static_cast<unsigned char>(c)];
    for (int row = 0; row < picture::kGlyphRows; ++row) {
      for (int column = 0; column < picture::kGlyphColumns; ++column) {
        if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) == 0) continue;
        if (x + column >= image.width) continue;
        const auto at = (static_cast<std::size_t>(top + row) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x + column)) *
                        3;
        image.rgb[at] = image.rgb[at + 1] = image.rgb[at + 2] = kLabelGrey;
      }
    }
    x += picture::kCellWidth;
  }
}

}  // namespace

picture::Image ComposeContactSheet(std::span<const picture::Image> pages, std::span<const std::string> labels) {
  picture::Image sheet;
  if (pages.empty()) return sheet;
  const int page_width = pages.front().width;
  const int page_height = pages.front().height;
  const int rows = static_cast<int>((pages.size() + kContactSheetColumns - 1) / kContactSheetColumns);
  sheet.width = kMargin + kContactSheetColumns * (page_width + kMargin);
  sheet.height = kMargin + rows * (kLabelHeight + page_height + kMargin);
  sheet.rgb.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 3);
  Fill(sheet, kSheetGrey);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int left = kMargin + static_cast<int>(i % kContactSheetColumns) * (page_width + kMargin);
    const int top = kMargin + static_cast<int>(i / kContactSheetColumns) * (kLabelHeight + page_height + kMargin);
    DrawLabel(labels[i], sheet, left, top);
    Blit(pages[i], sheet, left, top + kLabelHeight);
  }
  return sheet;
}

}  // namespace tools::page_exporter
