// What a caller of the board can send, in random reads, through the key decoder and, key by key,
// into the built-in viewer, closed and opened again as the menu would: no fault, the view never
// outside its document, and every screen it draws made of its two bars and its text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/display/terminal/key_decoder.h"
#include "platform/host/viewer/document_view.h"

namespace {

using platform::host::display::terminal::DecodedKey;
using platform::host::display::terminal::KeyDecoder;
using platform::host::viewer::DocumentView;
namespace machine = platform::machine;

constexpr std::uint16_t kBreakKeystroke = 0;

// A document of `count` lines of every length up to past the screen's width, made once.
const std::vector<std::string>& Lines(int count) {
  static std::vector<std::vector<std::string>> documents(256);
  std::vector<std::string>& lines = documents[static_cast<std::size_t>(count)];
  if (lines.empty()) {
    for (int i = 0; i < count; ++i)
      lines.emplace_back(static_cast<std::size_t>(i % 90), static_cast<char>('a' + i % 26));
  }
  return lines;
}

void CheckTop(const DocumentView& view) {
  const int last_top = view.line_count() > DocumentView::kTextRows ? view.line_count() - DocumentView::kTextRows : 0;
  if (view.top() < 0 || view.top() > last_top) std::abort();
}

void CheckScreen(const DocumentView& view) {
  static std::uint8_t text[machine::kTextPageBytes];
  view.Draw(text);
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    const std::uint8_t attribute = text[machine::AttributeOffset(cell)];
    const int row = cell / machine::kTextColumns;
    const bool bar = row == 0 || row == machine::kTextRows - 1;
    if (attribute != (bar ? DocumentView::kBarAttribute : DocumentView::kTextAttribute)) std::abort();
  }
}

}  // namespace

// The first byte seeds the read sizes (1-16 bytes) and the waits that flush a pending sequence,
// the second the document's length (0-255 lines); the rest is what the caller sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint32_t seed = data[0] * 2654435761u + 1;
  const int line_count = data[1];
  const auto* bytes = reinterpret_cast<const char*>(data + 2);
  const std::size_t count = size - 2;

  KeyDecoder decoder;
  DocumentView view("sux1.dat", Lines(line_count));
  const auto press = [&](const DecodedKey& key) {
    // Pause is the machine's, and a caller has no host controls: neither reaches the viewer.
    if (key.is_pause || key.control != platform::host::text::HostControl::kNone) return;
    if (!key.is_break && key.keystroke == 0) std::abort();
    if (!view.Press(key.is_break ? kBreakKeystroke : key.keystroke)) view = DocumentView("sux1.dat", Lines(line_count));
    CheckTop(view);
  };
  for (std::size_t at = 0; at < count;) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t read = std::min<std::size_t>(1 + (seed >> 16) % 16, count - at);
    decoder.Push(bytes + at, read);
    at += read;
    while (auto key = decoder.Next()) press(*key);
    // Now and then the caller pauses past the wait for the rest of a sequence.
    if ((seed >> 8) % 4 == 0) {
      while (auto key = decoder.Flush()) press(*key);
    }
    if ((seed >> 12) % 8 == 0) CheckScreen(view);  // what the caller sees now and then
  }
  while (auto key = decoder.Flush()) press(*key);
  CheckScreen(view);
  return 0;
}
