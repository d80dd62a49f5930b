#include "platform/host/viewer/document_lines.h"

#include <algorithm>

namespace platform::host::viewer {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kTabStop = 8;

}  // namespace

std::vector<std::string> DocumentLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes since the last line end
  for (std::size_t i = 0; i < bytes.size() && lines.size() < kMaxLines; ++i) {
    const char byte = bytes[i];
    if (byte == kEndOfFile) break;
    if (byte == kCarriageReturn || byte == kLineFeed) {
      if (byte == kCarriageReturn && i + 1 < bytes.size() && bytes[i + 1] == kLineFeed) ++i;
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (line.size() >= kLineWidth) continue;
    if (byte == kTab) {
      line.resize(std::min((line.size() / kTabStop + 1) * kTabStop, std::size_t{kLineWidth}), ' ');
    } else {
      line.push_back(byte);
    }
  }
  if (open && lines.size() < kMaxLines) lines.push_back(std::move(line));
  return lines;
}

}  // namespace platform::host::viewer
