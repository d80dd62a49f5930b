#pragma once

// Which recorder a file name asks for, by its extension: .cast, .webp, .gif, .mp4, .webm or .txt.

#include <memory>
#include <optional>
#include <string>

#include "platform/host/record/recorder.h"
#include "platform/host/record/video_recorder.h"
#include "platform/machine/halt_request.h"

namespace platform::host::record {

enum class RecordingFormat { kCast, kWebp, kGif, kMp4, kWebm, kText };

// Whether the format's recorder draws the VGA picture (and so needs the VGA font).
constexpr bool DrawsPictures(RecordingFormat format) {
  return format != RecordingFormat::kCast && format != RecordingFormat::kText;
}

// The format named by the end of `path` (letter case aside), if it is one of ours.
std::optional<RecordingFormat> FormatOfPath(const std::string& path);

struct RecordingSettings {
  FrameRate video_rate = kNativeFrameRate;
  // A break requested here abandons a video whose ffmpeg stopped reading or ending (null: none).
  const machine::HaltRequest* halt = nullptr;
};

// A recorder writing to `path`, ready for the first frame; null, with `error` set, when the
// extension is none of ours, the file cannot be created, or a video needs ffmpeg and there is
// none. A cast's header has the time from SOURCE_DATE_EPOCH when that is set.
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, const RecordingSettings& settings, std::string& error);

}  // namespace platform::host::record
