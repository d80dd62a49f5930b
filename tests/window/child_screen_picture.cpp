// Draws what a child program writes to its terminal as the window shows it, for the window's
// end-to-end test to compare a capture with:
//   child_screen_picture OUTPUT.png < BYTES
// Standard input goes through the window's child screen (libvterm, code page 437, the 16 text
// colours) and the VGA renderer into a PNG of the same shape as --screenshot-at writes.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/host/display/window/child_screen.h"
#include "platform/host/picture/png_writer.h"
#include "platform/host/picture/vga_renderer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png < BYTES\n", argv[0]);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  platform::host::display::window::ChildScreen screen;
  screen.Feed(bytes);
  auto frame = std::make_unique<platform::machine::Frame>();
  screen.Draw(*frame);
  frame->attribute_blink_on = true;
  frame->cursor_blink_on = true;
  platform::host::picture::Image image;
  platform::host::picture::RenderFrame(*frame, image);
  return platform::host::picture::WritePng(argv[1], image) ? 0 : 1;
}
