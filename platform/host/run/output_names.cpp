#include "platform/host/run/output_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform::host::run {

namespace {

// Whether `path` ends in `extension` (lower case) after a name of at least one character.
bool EndsInExtension(const std::string& path, std::string_view extension) {
  if (path.size() <= extension.size() || path[path.size() - extension.size() - 1] == '/') return false;
  return std::equal(extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                    [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
}

}  // namespace

std::optional<RecordingFormat> FormatOfPath(const std::string& path) {
  static constexpr struct {
    std::string_view extension;
    RecordingFormat format;
  } kFormats[] = {
      {".cast", RecordingFormat::kCast}, {".webp", RecordingFormat::kWebp}, {".gif", RecordingFormat::kGif},
      {".mp4", RecordingFormat::kMp4},   {".webm", RecordingFormat::kWebm}, {".txt", RecordingFormat::kText},
  };
  for (const auto& format : kFormats) {
    if (EndsInExtension(path, format.extension)) return format.format;
  }
  return std::nullopt;
}

bool IsPngPath(const std::string& path) { return EndsInExtension(path, ".png"); }

}  // namespace platform::host::run
