#include "platform/host/display/web/document_host.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "platform/host/text/code_page_437.h"
#include "platform/host/text/command_tail.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::display::web {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
constexpr char kEndOfFile = '\x1A';
// More than the BIOS keyboard buffer holds (15).
constexpr std::size_t kMostTypedAhead = 16;

}  // namespace

std::string DocumentText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == kEndOfFile) break;
    if (byte == kCarriageReturn) {
      if (i + 1 < bytes.size() && bytes[i + 1] == kLineFeed) ++i;
      text += kLineFeed;
    } else if (byte == kLineFeed || byte == kTab) {
      text += byte;
    } else {
      char utf8[4];
      text.append(
          utf8, static_cast<std::size_t>(text::EncodeUtf8(text::kCodePage437[static_cast<unsigned char>(byte)], utf8)));
    }
  }
  return text;
}

bool DocumentHost::RunChild(const char*, char* const* arguments) {
  int count = 0;
  while (arguments[count] != nullptr) ++count;
  const std::optional<std::string> file = platform::host::text::FileToEdit(count, arguments);
  if (!file) return false;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!TakeKeysThroughEscape()) viewer_.Show(*file, DocumentText(bytes));
  return true;
}

bool DocumentHost::TakeKeysThroughEscape() {
  std::array<std::uint16_t, kMostTypedAhead> keys{};
  std::size_t count = 0;
  while (count < keys.size()) {
    const std::optional<std::uint16_t> key = typed_ahead_.Take();
    if (!key) break;
    keys[count++] = *key;
  }
  const auto end = keys.begin() + static_cast<std::ptrdiff_t>(count);
  const auto escape = std::find(keys.begin(), end, machine::kKeyEscape);
  const bool found = escape != end;
  for (auto key = found ? escape + 1 : keys.begin(); key != end; ++key) typed_ahead_.Put(*key);
  return found;
}

}  // namespace platform::host::display::web
