// What a recording leaves on disk: the file under the name asked for only when it is complete,
// nothing when the name is wrong, the place is not writable, the disk fills up or the run is
// cut short; and the same bytes from the same run.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "platform/host/record/recording_format.h"
#include "platform/host/run/output_names.h"
#include "tests/record/demo_run.h"

namespace {

using platform::host::record::OpenRecorder;
using platform::host::run::FormatOfPath;
using platform::host::run::RecordingFormat;
using record_test::ScratchDirectory;

TEST(RecordingFiles, TheFormatComesFromTheExtension) {
  const struct {
    const char* path;
    std::optional<RecordingFormat> format;
  } cases[] = {
      {"show.cast", RecordingFormat::kCast},
      {"a/b/show.WebP", RecordingFormat::kWebp},
      {"show.gif", RecordingFormat::kGif},
      {"show.mp4", RecordingFormat::kMp4},
      {"show.webm", RecordingFormat::kWebm},
      {"show.avi", std::nullopt},
      {"show", std::nullopt},
      {"dir/.gif", std::nullopt},
      {"show.gif.bak", std::nullopt},
      {"show.gif.TXT", RecordingFormat::kText},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOfPath(c.path), c.format) << c.path;
}

TEST(RecordingFiles, RefusedNamesAndPlacesLeaveNothing) {
  ScratchDirectory directory;
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {directory / "show.avi", "must end in .cast, .webp, .gif, .mp4, .webm or .txt"},
      {directory / "missing/show.gif", "No such file or directory"},
      {directory / "show.webp/", "must end in"},
      {directory / "folder.cast", "folder.cast: Is a directory"},
  };
  std::filesystem::create_directory(directory / "folder.cast");
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(OpenRecorder(c.path, {}, error), nullptr) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_EQ(directory.Names(), std::vector<std::string>{"folder.cast"});
}

TEST(RecordingFiles, AnUnfinishedRecordingLeavesOnlyTheOldFile) {
  ScratchDirectory directory;
  const std::vector<std::string> names = {"show.cast", "show.gif", "show.webp"};
  for (const std::string& name : names) {
    std::FILE* old = std::fopen((directory / name).c_str(), "w");
    std::fputs("old", old);
    std::fclose(old);
    std::string error;
    auto recorder = OpenRecorder(directory / name, {}, error);
    ASSERT_TRUE(recorder) << error;
    const auto frame = record_test::ToFrame(harness::RecordedFrame{});
    ASSERT_TRUE(recorder->AddFrame(*frame, 0));
  }
  EXPECT_EQ(directory.Names(), names);
  for (const std::string& name : names) EXPECT_EQ(record_test::ReadFile(directory / name), "old");
}

// A file size limit fails the writes as a full disk does (the signal it would raise is ignored).
class FullDisk : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = 200'000;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_P(FullDisk, FailsWithTheReasonAndLeavesNothing) {
  ScratchDirectory directory;
  const std::string path = directory / GetParam();
  std::string error;
  auto recorder = OpenRecorder(path, {}, error);
  ASSERT_TRUE(recorder) << error;
  const record_test::DemoRun run = record_test::RunDemo({recorder.get()}, 30'000);
  EXPECT_FALSE(run.finished);
  EXPECT_NE(recorder->error().find("cannot write " + path + ": File too large"), std::string::npos)
      << recorder->error();
  recorder.reset();
  EXPECT_TRUE(directory.Names().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk, testing::Values("show.cast", "show.webp", "show.gif"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(5);
                         });

TEST(RecordingFiles, TheSameRunGivesTheSameBytes) {
  ScratchDirectory directory;
  const char* kNames[] = {"show.cast", "show.webp", "show.gif"};
  for (const char* take : {"1-", "2-"}) {
    std::vector<std::unique_ptr<platform::host::record::Recorder>> recorders;
    std::vector<platform::host::record::Recorder*> pointers;
    for (const char* name : kNames) {
      std::string error;
      recorders.push_back(OpenRecorder(directory / (std::string(take) + name), {}, error));
      ASSERT_TRUE(recorders.back()) << error;
      pointers.push_back(recorders.back().get());
    }
    ASSERT_TRUE(record_test::RunDemo(pointers, 20'000).finished);
  }
  for (const char* name : kNames) {
    const std::string first = record_test::ReadFile(directory / (std::string("1-") + name));
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == record_test::ReadFile(directory / (std::string("2-") + name))) << name;
  }
}

}  // namespace
