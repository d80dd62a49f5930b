// The animated images decoded back with the formats' own decoders (libwebp's, giflib's): each
// picture is the renderer's pixels of the frame on screen at its start, and the durations add
// up to the recorded virtual time.

#include <gif_lib.h>
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/host/picture/vga_renderer.h"
#include "platform/host/record/gif_recorder.h"
#include "platform/host/record/recording_format.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/frames.h"
#include "tests/record/demo_run.h"
#include "tests/terminal/test_frames.h"

namespace {

using platform::host::picture::kImageHeight;
using platform::host::picture::kImageWidth;
using platform::host::record::OpenRecorder;
using platform::host::record::TicksAt;
using platform::machine::Milliseconds;
using record_test::DemoRun;
using record_test::ScratchDirectory;

constexpr int kPixels = kImageWidth * kImageHeight;
using Picture = std::vector<std::uint32_t>;  // 0xRRGGBB

struct Decoded {
  std::uint64_t start;  // ticks of the format's clock
  std::uint64_t duration;
  const Picture& pixels;
};
using Visit = std::function<void(const Decoded&)>;

void DecodeWebp(const std::string& bytes, const Visit& visit) {
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  ASSERT_NE(decoder, nullptr);
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  EXPECT_EQ(info.canvas_width, static_cast<std::uint32_t>(kImageWidth));
  EXPECT_EQ(info.canvas_height, static_cast<std::uint32_t>(kImageHeight));
  EXPECT_EQ(info.loop_count, 0u);
  Picture picture(kPixels);
  std::uint64_t start = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int end_ms = 0;  // the decoder gives each picture's end
    ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &rgba, &end_ms));
    for (int i = 0; i < kPixels; ++i) {
      const std::uint8_t* p = rgba + 4 * i;
      picture[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
    visit({start, static_cast<std::uint64_t>(end_ms) - start, picture});
    start = static_cast<std::uint64_t>(end_ms);
  }
  WebPAnimDecoderDelete(decoder);
}

struct MemoryReader {
  const std::string& bytes;
  std::size_t at = 0;
  static int Read(GifFileType* gif, GifByteType* out, int count) {
    auto* self = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), self->bytes.size() - self->at);
    std::copy_n(self->bytes.data() + self->at, n, reinterpret_cast<char*>(out));
    self->at += n;
    return static_cast<int>(n);
  }
};

// Composes the pictures as a player does: each drawn over the last (nothing disposed), its
// transparent pixels leaving what was there.
void DecodeGif(const std::string& bytes, const Visit& visit) {
  MemoryReader reader{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, &MemoryReader::Read, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, kImageWidth);
  EXPECT_EQ(gif->SHeight, kImageHeight);
  Picture picture(kPixels, 0);
  std::uint64_t start = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_NE(map, nullptr);
    const GifImageDesc& area = image.ImageDesc;
    for (int y = 0; y < area.Height; ++y) {
      for (int x = 0; x < area.Width; ++x) {
        const int index = image.RasterBits[y * area.Width + x];
        if (index == control.TransparentColor) continue;
        ASSERT_LT(index, map->ColorCount);
        const GifColorType c = map->Colors[index];
        picture[static_cast<std::size_t>((area.Top + y) * kImageWidth + area.Left + x)] =
            static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue);
      }
    }
    visit({start, static_cast<std::uint64_t>(control.DelayTime), picture});
    start += static_cast<std::uint64_t>(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
}

Picture Render(const platform::machine::Frame& frame) {
  Picture picture(kPixels);
  platform::host::picture::RenderFrameXrgb8888(frame, reinterpret_cast<std::uint8_t*>(picture.data()), kImageWidth * 4);
  for (auto& p : picture) p &= 0xFFFFFF;
  return picture;
}

// Every picture (every `stride`-th compared) shows the newest frame whose start, rounded to the
// format's clock, is not after the picture's start; the pictures last the whole run.
struct Summary {
  std::uint64_t pictures = 0;
  std::uint64_t total_ticks = 0;
  std::uint64_t shortest_but_last = ~0ull;
  std::uint64_t compared = 0;
};
Summary CheckPictures(const DemoRun& run, std::uint64_t ticks_per_second, const std::string& bytes,
                      void (*decode)(const std::string&, const Visit&), std::uint64_t stride) {
  Summary summary;
  const auto& frames = run.frames();
  std::size_t shown = 0;
  std::uint64_t last_duration = 0;
  decode(bytes, [&](const Decoded& picture) {
    while (shown + 1 < frames.size() && TicksAt(frames[shown + 1].start_time, ticks_per_second) <= picture.start) {
      ++shown;
    }
    if (summary.pictures > 0) summary.shortest_but_last = std::min(summary.shortest_but_last, last_duration);
    last_duration = picture.duration;
    if (summary.pictures++ % stride == 0) {
      ASSERT_TRUE(Render(*record_test::ToFrame(frames[shown])) == picture.pixels)
          << "picture " << summary.pictures - 1 << " at " << picture.start << " ticks, frame " << shown;
      ++summary.compared;
    }
    summary.total_ticks += picture.duration;
  });
  return summary;
}

// Both images of the login, the raster bar, the introduction, the menu entry and the first
// tour pages, from one run.
class ImageRecordings : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new ScratchDirectory;
    std::string error;
    auto webp = OpenRecorder(*directory_ / "show.webp", {}, error);
    auto gif = OpenRecorder(*directory_ / "show.gif", {}, error);
    ASSERT_TRUE(webp && gif) << error;
    run_ = new DemoRun(record_test::RunDemo({webp.get(), gif.get()}, 45'000));
    ASSERT_TRUE(run_->finished) << webp->error() << gif->error();
  }
  static void TearDownTestSuite() {
    delete run_;
    delete directory_;
  }
  static double FrameTicks(std::uint64_t ticks_per_second) {
    return static_cast<double>(platform::machine::kDotsPerFrame * ticks_per_second) / platform::machine::kDotClockHz;
  }
  static double RunTicks(std::uint64_t ticks_per_second) {
    return static_cast<double>(run_->end * ticks_per_second) / platform::machine::kDotClockHz;
  }

  static ScratchDirectory* directory_;
  static DemoRun* run_;
};
ScratchDirectory* ImageRecordings::directory_ = nullptr;
DemoRun* ImageRecordings::run_ = nullptr;

TEST_F(ImageRecordings, WebpPicturesAreTheRenderersPixelsInMilliseconds) {
  const Summary summary = CheckPictures(*run_, 1000, record_test::ReadFile(*directory_ / "show.webp"), DecodeWebp, 3);
  EXPECT_GT(summary.pictures, 1000u) << "the bar and the fades change every frame";
  EXPECT_NEAR(static_cast<double>(summary.total_ticks), RunTicks(1000), FrameTicks(1000));
}

TEST_F(ImageRecordings, GifPicturesAreTheRenderersPixelsAtMostFiftyASecond) {
  const std::string bytes = record_test::ReadFile(*directory_ / "show.gif");
  EXPECT_NE(bytes.find("NETSCAPE2.0"), std::string::npos) << "loops";
  const Summary summary = CheckPictures(*run_, 100, bytes, DecodeGif, 3);
  EXPECT_GT(summary.pictures, 800u);
  EXPECT_GE(summary.shortest_but_last, 2u);
  EXPECT_NEAR(static_cast<double>(summary.total_ticks), RunTicks(100), FrameTicks(100));
}

TEST(GifRecording, HoldsAPictureLongerThanTheLongestDelay) {
  ScratchDirectory directory;
  std::string error;
  auto gif = OpenRecorder(directory / "hold.gif", {}, error);
  ASSERT_TRUE(gif) << error;
  const auto first = platform::host::display::terminal::MakeFrame('A', 0x1E);
  const auto second = platform::host::display::terminal::MakeFrame('B', 0x4F);
  ASSERT_TRUE(gif->AddFrame(*first, 0));
  ASSERT_TRUE(gif->AddFrame(*second, Milliseconds(700'000)));
  ASSERT_TRUE(gif->Finish(Milliseconds(701'000))) << gif->error();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // start, duration
  std::vector<bool> shows_first;
  const Picture a = Render(*first), b = Render(*second);
  DecodeGif(record_test::ReadFile(directory / "hold.gif"), [&](const Decoded& picture) {
    spans.emplace_back(picture.start, picture.duration);
    EXPECT_TRUE(picture.pixels == (picture.start < 70'000 ? a : b)) << picture.start;
  });
  ASSERT_GE(spans.size(), 3u);
  EXPECT_EQ(spans.back().first, 70'000u);
  EXPECT_EQ(spans.back().second, 100u);
}

}  // namespace
