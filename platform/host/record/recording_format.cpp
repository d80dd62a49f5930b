#include "platform/host/record/recording_format.h"

#include <cstdlib>
#include <optional>

#include "platform/host/file/output_file.h"
#include "platform/host/record/cast_recorder.h"
#include "platform/host/record/gif_recorder.h"
#include "platform/host/record/transcript_recorder.h"
#include "platform/host/record/webp_recorder.h"

namespace platform::host::record {

namespace {

std::optional<std::int64_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  const long long seconds = std::strtoll(value, &end, 10);
  if (*end != '\0') return std::nullopt;
  return seconds;
}

}  // namespace

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, const RecordingSettings& settings, std::string& error) {
  const std::optional<run::RecordingFormat> format = run::FormatOfPath(path);
  if (!format) {
    error = "cannot record to '" + path + "': the name must end in " + run::kRecordingExtensions;
    return nullptr;
  }
  std::optional<std::string> ffmpeg;
  const bool video = *format == run::RecordingFormat::kMp4 || *format == run::RecordingFormat::kWebm;
  if (video && !(ffmpeg = FindFfmpeg())) {
    error = "recording '" + path + "' needs the ffmpeg program, and there is none on PATH (install ffmpeg)";
    return nullptr;
  }
  auto file = std::make_unique<file::OutputFile>();
  if (!file->Open(path, error)) return nullptr;
  auto silent_file = video ? std::make_unique<file::OutputFile>() : nullptr;
  if (silent_file && !silent_file->Open(path, error)) return nullptr;
  switch (*format) {
    case run::RecordingFormat::kCast: return std::make_unique<CastRecorder>(std::move(file), SourceDateEpoch());
    case run::RecordingFormat::kWebp: return std::make_unique<WebpRecorder>(std::move(file));
    case run::RecordingFormat::kGif: return std::make_unique<GifRecorder>(std::move(file));
    case run::RecordingFormat::kText: return std::make_unique<TranscriptRecorder>(std::move(file));
    case run::RecordingFormat::kMp4:
    case run::RecordingFormat::kWebm: break;
  }
  auto recorder =
      std::make_unique<VideoRecorder>(std::move(file), std::move(silent_file),
                                      *format == run::RecordingFormat::kMp4 ? VideoFormat::kMp4 : VideoFormat::kWebm,
                                      settings.video_rate, *ffmpeg, settings.halt);
  if (!recorder->Start()) {
    error = recorder->error();
    return nullptr;
  }
  return recorder;
}

}  // namespace platform::host::record
