#pragma once

// The recorder a file name asks for, by its extension (run/output_names.h): .cast, .webp, .gif,
// .mp4, .webm or .txt.

#include <memory>
#include <string>

#include "platform/host/record/recorder.h"
#include "platform/host/record/video_recorder.h"
#include "platform/host/run/output_names.h"
#include "platform/machine/halt_request.h"

namespace platform::host::record {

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
