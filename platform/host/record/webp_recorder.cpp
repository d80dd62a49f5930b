#include "platform/host/record/webp_recorder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>

#include "platform/host/picture/vga_renderer.h"

namespace platform::host::record {

namespace {

constexpr std::uint64_t kMillisecondsPerSecond = 1000;

// A low lossless effort: for the whole demonstration, method 1 at effort 25 gives 1.7 MB at
// about 14 times real time, where method 0 gives 12.5 MB and higher efforts save under 2 %
// for up to twice the time.
constexpr int kLosslessMethod = 1;
constexpr float kLosslessEffort = 25.0f;

}  // namespace

WebpRecorder::WebpRecorder(std::unique_ptr<file::OutputFile> file)
    : file_(std::move(file)),
      picture_(std::make_unique<WebPPicture>()),
      schedule_(kMillisecondsPerSecond, 1, [this](const machine::Frame& frame, std::uint64_t start, std::uint64_t) {
        return Encode(frame, start);
      }) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  options.anim_params.loop_count = 0;
  options.kmax = 0;  // no key frames: each picture is stored as its change from the one before
  options.allow_mixed = 0;
  encoder_ = WebPAnimEncoderNew(picture::kImageWidth, picture::kImageHeight, &options);
  WebPPictureInit(picture_.get());
  picture_->use_argb = 1;
  picture_->width = picture::kImageWidth;
  picture_->height = picture::kImageHeight;
  WebPPictureAlloc(picture_.get());
}

WebpRecorder::~WebpRecorder() {
  WebPPictureFree(picture_.get());
  if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
}

bool WebpRecorder::Encode(const machine::Frame& frame, std::uint64_t start_ms) {
  if (encoder_ == nullptr || picture_->argb == nullptr) return Fail("cannot start the WebP encoder");
  // libwebp's ARGB pixels are the renderer's 0xFFRRGGBB words.
  picture::RenderFrameXrgb8888(frame, reinterpret_cast<std::uint8_t*>(picture_->argb), picture_->argb_stride * 4);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  config.method = kLosslessMethod;
  config.quality = kLosslessEffort;
  if (!WebPAnimEncoderAdd(encoder_, picture_.get(), static_cast<int>(start_ms), &config)) {
    return Fail(std::string("WebP encoder: ") + WebPAnimEncoderGetError(encoder_));
  }
  last_start_ms_ = start_ms;
  return true;
}

bool WebpRecorder::AddFrame(const machine::Frame& frame, machine::Dots time) { return schedule_.Add(frame, time); }

bool WebpRecorder::Finish(machine::Dots end) {
  if (!schedule_.Finish(end)) return false;
  if (encoder_ == nullptr) return Fail("cannot start the WebP encoder");
  // The last picture lasts at least a millisecond, as every picture does.
  const std::uint64_t end_ms = std::max(TicksAt(end, kMillisecondsPerSecond), last_start_ms_ + 1);
  if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms), nullptr)) {
    return Fail(std::string("WebP encoder: ") + WebPAnimEncoderGetError(encoder_));
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_, &data)) {
    return Fail(std::string("WebP encoder: ") + WebPAnimEncoderGetError(encoder_));
  }
  std::string error;
  const bool written = file_->Write(data.bytes, data.size, error) && file_->Commit(error);
  WebPDataClear(&data);
  return written || Fail(error);
}

}  // namespace platform::host::record
