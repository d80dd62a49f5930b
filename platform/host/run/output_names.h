#pragma once

// What a file name on the command line asks for, by its extension (letter case aside): a
// recording's format (.cast, .webp, .gif, .mp4, .webm, .txt), and a screenshot's PNG.

#include <optional>
#include <string>

namespace platform::host::run {

enum class RecordingFormat { kCast, kWebp, kGif, kMp4, kWebm, kText };

// The extensions of the recording formats, as a person reads the list.
inline constexpr char kRecordingExtensions[] = ".cast, .webp, .gif, .mp4, .webm or .txt";

// Whether the format's recorder draws the VGA picture (and so needs the VGA font).
constexpr bool DrawsPictures(RecordingFormat format) {
  return format != RecordingFormat::kCast && format != RecordingFormat::kText;
}

// The format named by the end of `path`, if it is one of ours.
std::optional<RecordingFormat> FormatOfPath(const std::string& path);

// Whether `path` names a PNG file: something before ".png" in its last part.
bool IsPngPath(const std::string& path);

}  // namespace platform::host::run
