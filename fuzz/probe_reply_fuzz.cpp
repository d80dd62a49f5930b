// A terminal's answers to the probe, any bytes in random reads: no fault, the same abilities and
// the same typed bytes whichever way the bytes are split, every number in its bounds (a cell no
// larger than a screen has room for), and no byte typed that did not come.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/display/terminal/terminal_probe.h"

namespace {

using platform::host::display::terminal::PlausibleCellSize;
using platform::host::display::terminal::ProbeReplyParser;
using platform::host::display::terminal::TerminalAbilities;

}  // namespace

// The first byte seeds the read sizes (1-16 bytes) and says which queries were made (UTF-8 or
// not); the rest is what the terminal sent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  std::uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  ProbeReplyParser whole(utf8);
  const bool whole_done = whole.Push(bytes);
  whole.Finish();

  ProbeReplyParser split(utf8);
  bool split_done = false;
  for (std::size_t at = 0; at < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t read = std::min<std::size_t>(1 + (seed >> 16) % 16, bytes.size() - at);
    split_done = split.Push(bytes.substr(at, read));
    at += read;
  }
  split.Finish();

  if (split_done != whole_done || !(split.abilities() == whole.abilities())) std::abort();
  if (split.other_bytes() != whole.other_bytes()) std::abort();
  if (whole.other_bytes().size() > bytes.size()) std::abort();
  const TerminalAbilities& abilities = whole.abilities();
  const bool no_size = abilities.cell_width == 0 && abilities.cell_height == 0;
  if (!no_size && !PlausibleCellSize(abilities.cell_width, abilities.cell_height)) std::abort();
  if (abilities.unanswered_position_reports < 0 || abilities.unanswered_position_reports > 2) std::abort();
  if (whole_done != abilities.answered) std::abort();
  return 0;
}
