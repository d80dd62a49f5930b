#include "platform/host/display/terminal/graphics/inline_image.h"

#include "platform/host/display/terminal/graphics/kitty_image.h"

namespace platform::host::display::terminal::graphics {

void AppendInlineImage(const std::vector<std::uint8_t>& png, int columns, int rows, std::string& out) {
  if (png.empty()) return;
  out += "\x1b]1337;File=inline=1;size=";
  out += std::to_string(png.size());
  out += ";width=";
  out += std::to_string(columns);
  out += ";height=";
  out += std::to_string(rows);
  out += ";preserveAspectRatio=0:";
  AppendBase64(png.data(), png.size(), out);
  out += '\a';
}

}  // namespace platform::host::display::terminal::graphics
