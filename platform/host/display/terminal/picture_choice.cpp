#include "platform/host/display/terminal/picture_choice.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace platform::host::display::terminal {

namespace {

using graphics::PictureProtocol;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

bool NamesInlineImageTerminal(std::string_view name) {
  return name == "iTerm.app" || name == "iTerm2" || name == "WezTerm";
}

}  // namespace

PictureProtocol ChoosePictureProtocol(run::GraphicsMode requested, const TerminalAbilities& abilities,
                                      const PictureEnvironment& environment) {
  const bool cell_size_known = environment.cell_width > 0 && environment.cell_height > 0;
  switch (requested) {
    case run::GraphicsMode::kCells: return PictureProtocol::kCells;
    case run::GraphicsMode::kKitty: return PictureProtocol::kKitty;
    case run::GraphicsMode::kSixel: return cell_size_known ? PictureProtocol::kSixel : PictureProtocol::kCells;
    case run::GraphicsMode::kIterm2: return PictureProtocol::kInlineImages;
    case run::GraphicsMode::kAuto: break;
  }
  if (environment.in_multiplexer || !abilities.answered || !cell_size_known) return PictureProtocol::kCells;
  if (abilities.kitty_graphics) return PictureProtocol::kKitty;
  if (abilities.sixel) return PictureProtocol::kSixel;
  if (NamesInlineImageTerminal(environment.term_program) || NamesInlineImageTerminal(environment.lc_terminal)) {
    return PictureProtocol::kInlineImages;
  }
  return PictureProtocol::kCells;
}

PictureEnvironment ReadPictureEnvironment(int fd, const TerminalAbilities& abilities) {
  PictureEnvironment environment;
  const std::string_view term = Environment("TERM");
  environment.in_multiplexer = !Environment("TMUX").empty() || !Environment("STY").empty() ||
                               term.starts_with("screen") || term.starts_with("tmux");
  environment.term_program = Environment("TERM_PROGRAM");
  environment.lc_terminal = Environment("LC_TERMINAL");
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      PlausibleCellSize(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row)) {
    environment.cell_width = size.ws_xpixel / size.ws_col;
    environment.cell_height = size.ws_ypixel / size.ws_row;
  } else {
    environment.cell_width = abilities.cell_width;
    environment.cell_height = abilities.cell_height;
  }
  return environment;
}

}  // namespace platform::host::display::terminal
