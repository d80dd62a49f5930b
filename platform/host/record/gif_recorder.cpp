#include "platform/host/record/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>

#include "platform/host/picture/vga_renderer.h"

namespace platform::host::record {

namespace {

constexpr int kWidth = picture::kImageWidth;
constexpr int kHeight = picture::kImageHeight;
constexpr std::uint64_t kLongestDelay = 65535;  // the 16-bit delay field
constexpr int kMaxColours = 256;
constexpr int kTransparent = 0;  // index of the transparent entry, when a picture has one
constexpr std::size_t kFlushBytes = 1 << 16;

// The colours of one picture and each pixel's index, in the order they first appear.
class PaletteBuilder {
 public:
  explicit PaletteBuilder(bool with_transparent) : count_(with_transparent ? 1 : 0) { colours_[0] = 0; }

  std::uint8_t IndexOf(std::uint32_t colour) {
    if (colour == last_colour_ && count_ > 0) return last_index_;
    std::size_t slot = Hash(colour);
    while (keys_[slot] != 0 && keys_[slot] != colour) slot = (slot + 1) % kSlots;
    if (keys_[slot] == 0) {
      if (count_ == kMaxColours) return Nearest(colour);
      keys_[slot] = colour;
      values_[slot] = static_cast<std::uint8_t>(count_);
      colours_[static_cast<std::size_t>(count_++)] = colour;
    }
    last_colour_ = colour;
    last_index_ = values_[slot];
    return last_index_;
  }

  // A giflib colour map of a power-of-two size holding every colour.
  ColorMapObject* MakeMap() const {
    const int size = std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(count_))));
    std::array<GifColorType, kMaxColours> entries{};
    for (int i = 0; i < count_; ++i) {
      const std::uint32_t c = colours_[static_cast<std::size_t>(i)];
      entries[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                              static_cast<GifByteType>(c)};
    }
    return GifMakeMapObject(size, entries.data());
  }

 private:
  static constexpr std::size_t kSlots = 1024;
  static std::size_t Hash(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }

  // Only a picture of more than 256 colours gets here (the program never shows one): the
  // closest colour already taken.
  std::uint8_t Nearest(std::uint32_t colour) const {
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int best = count_ - 1;
    int best_distance = 1 << 30;
    for (int i = colours_[0] == 0 ? 1 : 0; i < count_; ++i) {
      const std::uint32_t c = colours_[static_cast<std::size_t>(i)];
      int distance = 0;
      for (int shift : {0, 8, 16})
        distance += (channel(c, shift) - channel(colour, shift)) * (channel(c, shift) - channel(colour, shift));
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
      }
    }
    return static_cast<std::uint8_t>(best);
  }

  std::array<std::uint32_t, kSlots> keys_{};  // 0: free (every colour has an opaque alpha byte)
  std::array<std::uint8_t, kSlots> values_{};
  std::array<std::uint32_t, kMaxColours> colours_{};
  int count_;
  std::uint32_t last_colour_ = 0;
  std::uint8_t last_index_ = 0;
};

}  // namespace

GifRecorder::GifRecorder(std::unique_ptr<file::OutputFile> file)
    : file_(std::move(file)),
      schedule_(kGifTicksPerSecond, kGifShortestDelay,
                [this](const machine::Frame& frame, std::uint64_t, std::uint64_t delay) { return Put(frame, delay); }),
      canvas_(static_cast<std::size_t>(kWidth) * kHeight),
      picture_(static_cast<std::size_t>(kWidth) * kHeight),
      indices_(static_cast<std::size_t>(kWidth) * kHeight) {}

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifRecorder::Output(GifFileType* gif, const std::uint8_t* bytes, int count) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  self->pending_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  if (self->pending_.size() >= kFlushBytes && !self->Flush()) return 0;
  return count;
}

bool GifRecorder::Flush() {
  if (!write_error_.empty()) return false;
  if (!file_->Write(pending_.data(), pending_.size(), write_error_)) return false;
  pending_.clear();
  return true;
}

bool GifRecorder::GifFailed(int error) {
  if (!write_error_.empty()) return Fail(write_error_);
  return Fail(std::string("GIF encoder: ") + GifErrorString(error));
}

bool GifRecorder::Start() {
  int error = 0;
  gif_ = EGifOpen(this, &GifRecorder::Output, &error);
  if (gif_ == nullptr) return GifFailed(error);
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, nullptr) == GIF_ERROR) return GifFailed(gif_->Error);
  // NETSCAPE2.0: play the animation in a loop for ever.
  static const char kLoopApplication[] = "NETSCAPE2.0";
  static const std::uint8_t kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, kLoopApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return GifFailed(gif_->Error);
  }
  started_ = true;
  return true;
}

GifRecorder::Rectangle GifRecorder::Changed() const {
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint32_t* now = &picture_[static_cast<std::size_t>(y) * kWidth];
    const std::uint32_t* before = &canvas_[static_cast<std::size_t>(y) * kWidth];
    if (std::equal(now, now + kWidth, before)) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (now[x] == before[x]) ++x;
    left = std::min(left, x);
    x = kWidth - 1;
    while (now[x] == before[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool GifRecorder::PutControl(std::uint64_t delay, int transparent_index) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay);
  control.TransparentColor = transparent_index;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
    return GifFailed(gif_->Error);
  }
  return true;
}

bool GifRecorder::PutImage(const Rectangle& area, std::uint64_t delay, bool transparent_unchanged) {
  PaletteBuilder palette(transparent_unchanged);
  for (int y = 0; y < area.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(area.top + y) * kWidth + static_cast<std::size_t>(area.left);
    std::uint8_t* out = &indices_[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width)];
    for (int x = 0; x < area.width; ++x) {
      const std::uint32_t colour = picture_[row + static_cast<std::size_t>(x)];
      out[x] = transparent_unchanged && colour == canvas_[row + static_cast<std::size_t>(x)] ? kTransparent
                                                                                             : palette.IndexOf(colour);
    }
  }
  if (!PutControl(delay, transparent_unchanged ? kTransparent : NO_TRANSPARENT_COLOR)) return false;
  ColorMapObject* map = palette.MakeMap();
  const bool described = EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, map) != GIF_ERROR;
  GifFreeMapObject(map);
  if (!described) return GifFailed(gif_->Error);
  for (int y = 0; y < area.height; ++y) {
    if (EGifPutLine(gif_, &indices_[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width)], area.width) ==
        GIF_ERROR) {
      return GifFailed(gif_->Error);
    }
  }
  for (int y = 0; y < area.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(area.top + y) * kWidth + static_cast<std::size_t>(area.left);
    std::copy_n(&picture_[row], area.width, &canvas_[row]);
  }
  return true;
}

bool GifRecorder::PutDelay(std::uint64_t delay) {
  // A copy of the pixel at the top left, changed nowhere: all transparent.
  std::copy_n(canvas_.begin(), 1, picture_.begin());
  return PutImage({0, 0, 1, 1}, delay, true);
}

bool GifRecorder::Put(const machine::Frame& frame, std::uint64_t delay) {
  if (!started_ && !Start()) return false;
  picture::RenderFrameXrgb8888(frame, reinterpret_cast<std::uint8_t*>(picture_.data()), kWidth * 4);
  const bool first = !has_canvas_;
  has_canvas_ = true;
  const Rectangle area = first ? Rectangle{0, 0, kWidth, kHeight} : Changed();
  if (!PutImage(area, std::min(delay, kLongestDelay), !first)) return false;
  for (delay -= std::min(delay, kLongestDelay); delay > 0; delay -= std::min(delay, kLongestDelay)) {
    if (!PutDelay(std::min(delay, kLongestDelay))) return false;
  }
  return true;
}

bool GifRecorder::AddFrame(const machine::Frame& frame, machine::Dots time) { return schedule_.Add(frame, time); }

bool GifRecorder::Finish(machine::Dots end) {
  if (!schedule_.Finish(end)) return false;
  if (!started_ && !Start()) return false;
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (closed == GIF_ERROR) return GifFailed(error);
  if (!Flush()) return Fail(write_error_);
  std::string commit_error;
  if (!file_->Commit(commit_error)) return Fail(commit_error);
  return true;
}

}  // namespace platform::host::record
