// Where the host controls write: the capture folder, names that never replace a file, a live
// recording from the screen on to a seek back, and the screenshot key's PNG with the frame's
// virtual time in it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/controls/capture_file.h"
#include "platform/host/controls/frame_keeper.h"
#include "platform/host/controls/live_recording.h"
#include "platform/host/controls/viewer_controls.h"
#include "platform/machine/video_timing.h"

namespace {

namespace controls = platform::host::controls;
using platform::machine::Frame;
using platform::machine::kDotsPerFrame;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nocarrier-capture-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// 2027-01-04 11:13:30 in the local time zone of the test (UTC).
std::time_t Moment() {
  std::tm when{};
  when.tm_year = 127;
  when.tm_mon = 0;
  when.tm_mday = 4;
  when.tm_hour = 11;
  when.tm_min = 13;
  when.tm_sec = 30;
  return timegm(&when);
}

TEST(CaptureFile, NamedByTheMomentAndNeverReplacingAFile) {
  setenv("TZ", "UTC", 1);
  tzset();
  ScratchFolder folder;
  std::string error;
  EXPECT_EQ(controls::ReserveCaptureFile(folder.path(), Moment(), ".png", error),
            folder / "nocarrier-20270104-111330.png");
  // Taken: the next in the same second is -2; a link of the next name is left as it is.
  ASSERT_EQ(symlink("/etc/passwd", (folder / "nocarrier-20270104-111330-2.png").c_str()), 0);
  EXPECT_EQ(controls::ReserveCaptureFile(folder.path(), Moment(), ".png", error),
            folder / "nocarrier-20270104-111330-3.png");
  EXPECT_EQ(controls::ReserveCaptureFile(folder.path(), Moment(), ".cast", error),
            folder / "nocarrier-20270104-111330.cast");
  EXPECT_FALSE(controls::ReserveCaptureFile(folder / "missing", Moment(), ".png", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(CaptureFile, TheFolderIsThePicturesFolderWhereThereIsOne) {
  ScratchFolder folder;
  const struct {
    const char* value;  // nullptr: unset
    std::string folder;
  } cases[] = {
      {nullptr, "."},
      {"", "."},
      {"/nonexistent/pictures", "."},
      {folder.path().c_str(), folder.path()},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      unsetenv("XDG_PICTURES_DIR");
    } else {
      setenv("XDG_PICTURES_DIR", c.value, 1);
    }
    EXPECT_EQ(controls::CaptureFolder(), c.folder) << (c.value ? c.value : "(unset)");
  }
  unsetenv("XDG_PICTURES_DIR");
}

std::unique_ptr<Frame> FrameAt(int number, char letter) {
  auto frame = std::make_unique<Frame>();
  frame->number = static_cast<std::uint64_t>(number);
  frame->start_time = static_cast<platform::machine::Dots>(number) * kDotsPerFrame;
  for (std::size_t cell = 0; cell < frame->text.size(); cell += 2) {
    frame->text[cell] = static_cast<std::uint8_t>(letter);
    frame->text[cell + 1] = 0x07;
  }
  return frame;
}

// The output events of a cast, a line each.
int OutputEvents(const std::string& cast) {
  int events = 0;
  for (std::size_t at = cast.find(", \"o\", "); at != std::string::npos; at = cast.find(", \"o\", ", at + 1)) ++events;
  return events;
}

TEST(LiveRecording, RecordsFromTheScreenOnAndEndsAtASeekBack) {
  ScratchFolder folder;
  controls::FrameKeeper screen;
  controls::LiveRecording recording(screen);
  std::string error;
  EXPECT_FALSE(recording.Start(folder / "early.cast", error)) << "nothing on the screen yet";

  screen.OnFrame(*FrameAt(100, 'A'));
  ASSERT_TRUE(recording.Start(folder / "live.cast", error)) << error;
  EXPECT_TRUE(recording.recording());
  for (const auto& [number, letter] : {std::pair{101, 'B'}, {102, 'C'}}) {
    const auto frame = FrameAt(number, letter);
    screen.OnFrame(*frame);
    recording.OnFrame(*frame);
  }
  recording.OnFrame(*FrameAt(40, 'Z'));  // a seek back
  EXPECT_FALSE(recording.recording());
  recording.OnFrame(*FrameAt(41, 'Y'));
  const std::string cast = Contents(folder / "live.cast");
  // A, B and C at 0, one frame and two, then the last event one frame after C.
  EXPECT_EQ(OutputEvents(cast), 4) << cast;
  EXPECT_EQ(cast.find("ZZZ"), std::string::npos);
  EXPECT_NE(cast.find("[0.028536, \"o\""), std::string::npos) << cast;  // 2 frames: 28.535 ms
  const std::vector<std::string> notes = recording.TakeNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("live.cast (up to the seek back)"), std::string::npos) << notes[0];
}

TEST(ViewerControls, AScreenshotIsAPngNamedByTheMomentWithTheFramesTime) {
  ScratchFolder folder;
  setenv("XDG_PICTURES_DIR", folder.path().c_str(), 1);
  controls::FrameKeeper screen;
  controls::LiveRecording recording(screen);
  controls::ViewerPacer pacer(1.0, false);
  platform::host::chapters::ChapterFinder finder({});
  platform::host::seek::SeekGate gate(finder);
  platform::host::seek::SeekPacer seek(pacer, gate, finder);
  const controls::Captures captures{screen, recording, ".cast"};
  controls::ViewerControls with_files(pacer, seek, &captures);
  controls::ViewerControls without_files(pacer, seek, nullptr);

  with_files.Act(platform::host::text::HostControl::kScreenshot);  // nothing shown yet: nothing written
  screen.OnFrame(*FrameAt(2863, 'A'));                             // 40.849 s
  without_files.Act(platform::host::text::HostControl::kScreenshot);
  without_files.Act(platform::host::text::HostControl::kRecording);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no key of a kiosk's writes a file";

  with_files.Act(platform::host::text::HostControl::kScreenshot);
  with_files.Act(platform::host::text::HostControl::kScreenshot);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind("nocarrier-", 0), 0u);
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".png");
  const std::string png = Contents(folder / names[0]);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_NE(png.find("nocarrier frame 2863, virtual time 40849 ms"), std::string::npos);
  EXPECT_EQ(with_files.TakeNotes().size(), 2u);
  unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
