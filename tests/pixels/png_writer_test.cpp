#include "platform/host/picture/png_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace platform::host::picture {
namespace {

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) image = {};
  return image;
}

TEST(PngWriterTest, WrittenFileReadsBackPixelForPixel) {
  Image image{5, 3, {}};
  for (int i = 0; i < 5 * 3 * 3; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 17));
  const std::string path = (std::filesystem::path(testing::TempDir()) / "png_writer_test.png").string();

  ASSERT_TRUE(WritePng(path.c_str(), image));
  const Image read = ReadPng(path);
  EXPECT_EQ(read.width, 5);
  EXPECT_EQ(read.height, 3);
  EXPECT_EQ(read.rgb, image.rgb);
  std::remove(path.c_str());
}

TEST(PngWriterTest, RefusesWhatItCannotWrite) {
  Image image{2, 2, std::vector<std::uint8_t>(12, 0)};
  EXPECT_FALSE(WritePng("/nonexistent-directory/x.png", image));
  Image short_of_pixels{2, 2, std::vector<std::uint8_t>(11, 0)};
  const std::string path = (std::filesystem::path(testing::TempDir()) / "png_writer_short.png").string();
  EXPECT_FALSE(WritePng(path.c_str(), short_of_pixels));
  EXPECT_FALSE(std::filesystem::exists(path));
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// A folder of its own for a test, emptied before and removed after.
class PngFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) /
              ("png-writer-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path folder_;
  const Image image_{4, 2, std::vector<std::uint8_t>(24, 200)};
};

// What is under the name decides: nothing or a regular file (also through a link) is written, the
// link kept; anything else is refused without being opened and left as it was.
TEST_F(PngFolder, ReplacesOnlyARegularFile) {
  const std::filesystem::path path = folder_ / "shot.png";
  enum class Kind { kAbsent, kRegular, kLinkToRegular, kDanglingLink, kFifo, kFolder };
  const struct {
    Kind kind;
    bool written;
  } cases[] = {{Kind::kAbsent, true},        {Kind::kRegular, true}, {Kind::kLinkToRegular, true},
               {Kind::kDanglingLink, false}, {Kind::kFifo, false},   {Kind::kFolder, false}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    int reader = -1;  // keeps a FIFO from holding up a writer that opens it
    switch (c.kind) {
      case Kind::kAbsent: break;
      case Kind::kRegular: WriteText(path, "old"); break;
      case Kind::kLinkToRegular:
        WriteText(folder_ / "target.png", "old");
        std::filesystem::create_symlink("target.png", path);
        break;
      case Kind::kDanglingLink: std::filesystem::create_symlink("nowhere.png", path); break;
      case Kind::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        break;
      case Kind::kFolder: std::filesystem::create_directory(path); break;
    }
    const auto before = std::filesystem::symlink_status(path).type();
    EXPECT_EQ(WritePng(path.c_str(), image_), c.written) << static_cast<int>(c.kind);
    if (reader >= 0) close(reader);
    if (c.kind == Kind::kAbsent) continue;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << static_cast<int>(c.kind);
    if (c.kind == Kind::kLinkToRegular) {
      EXPECT_EQ(ReadPng((folder_ / "target.png").string()).rgb, image_.rgb);
    }
    if (c.kind == Kind::kRegular) {
      EXPECT_EQ(ReadPng(path.string()).rgb, image_.rgb);
    }
    if (c.kind == Kind::kDanglingLink) {
      EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere.png"));
    }
  }
}

// A file size limit fails the writes as a full disk does (the signal it would raise is ignored):
// the file already under the name stays as it was, and nothing else is left.
TEST_F(PngFolder, AFailedWriteKeepsTheFileThere) {
  const std::filesystem::path path = folder_ / "notes.png";
  WriteText(path, "old");
  Image large{736, 416, std::vector<std::uint8_t>(736 * 416 * 3)};
  std::mt19937 noise(1);  // a picture that does not compress below the limit
  for (std::uint8_t& byte : large.rgb) byte = static_cast<std::uint8_t>(noise());
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 10'000;
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool written = WritePng(path.c_str(), large);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_TRUE(Contents(path) == "old") << "the file under the name was replaced or spoiled";
  EXPECT_EQ(Names(), std::vector<std::string>{"notes.png"});
}

}  // namespace
}  // namespace platform::host::picture
