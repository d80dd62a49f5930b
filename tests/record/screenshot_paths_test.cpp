// Screenshot names checked before the run: a folder that cannot be written or a name that is not
// a regular file is found at once, without opening it (a FIFO would wait for a reader), and
// nothing is left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/record/screenshot_writer.h"
#include "tests/record/demo_run.h"

namespace {

using platform::host::record::CheckScreenshotPaths;
using record_test::ScratchDirectory;

TEST(ScreenshotPaths, AreCheckedBeforeTheRun) {
  ScratchDirectory directory;
  const std::string writable = directory / "shot.png";
  const std::string existing = directory / "old.png";
  std::FILE* old = std::fopen(existing.c_str(), "w");
  std::fputs("old", old);
  std::fclose(old);
  std::string error;
  EXPECT_TRUE(CheckScreenshotPaths({{1000, writable}, {2000, existing}}, error)) << error;
  EXPECT_EQ(directory.Names(), std::vector<std::string>{"old.png"});  // only tried
  EXPECT_EQ(record_test::ReadFile(existing), "old");

  const std::string fifo = directory / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader, so that a check which opens the FIFO returns instead of waiting for one.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const std::string dangling = directory / "dangling.png";
  std::filesystem::create_symlink("nowhere.png", dangling);
  const struct {
    std::string path;
    const char* reason;
  } refused[] = {
      {directory / "", "Is a directory"},  {directory / "no/such/folder/shot.png", "No such file or directory"},
      {fifo, "not a regular file"},        {dangling, "not a regular file"},
      {"/dev/null", "not a regular file"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(CheckScreenshotPaths({{1000, writable}, {2000, c.path}}, error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  close(reader);
  EXPECT_EQ(directory.Names(), (std::vector<std::string>{"dangling.png", "fifo.png", "old.png"}));
}

}  // namespace
