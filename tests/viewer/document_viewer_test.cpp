#include "platform/host/viewer/document_viewer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/viewer/document_file.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::viewer {
namespace {

namespace fs = std::filesystem;

// The PC as the viewer sees it: the keys typed, each screen written, the cursor's changes.
class ScriptedPc final : public ChildPc {
 public:
  explicit ScriptedPc(std::deque<std::uint16_t> keys) : keys_(std::move(keys)) {}
  void WriteScreen(const std::uint8_t* text) override { screens.emplace_back(text, text + machine::kTextPageBytes); }
  void HideCursor(bool hidden) override { events.push_back(hidden ? "hide" : "show"); }
  std::uint16_t ReadKey() override {
    events.push_back("key");
    if (keys_.empty()) throw std::runtime_error("the viewer waits for a key the test does not type");
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::string FirstRow(std::size_t screen, int row) const {
    std::string characters;
    for (int column = 0; column < machine::kTextColumns; ++column) {
      characters.push_back(
          static_cast<char>(screens.at(screen)[machine::CharacterOffset(machine::TextCell(column, row))]));
    }
    return characters.substr(0, characters.find_last_not_of(' ') + 1);
  }
  std::vector<std::vector<std::uint8_t>> screens;
  std::vector<std::string> events;

 private:
  std::deque<std::uint16_t> keys_;
};

class DocumentViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("document-viewer-" + std::to_string(getpid()));
    fs::create_directories(root_ / "working");
    fs::create_directories(root_ / "documents");
    std::ofstream one(root_ / "documents" / "sux1.dat");
    one << "INSTALLED ONE\r\n";
    for (int line = 2; line <= 30; ++line) one << "line " << line << "\r\n";
    std::ofstream(root_ / "documents" / "sux2.dat") << "INSTALLED TWO\r\n";
    std::ofstream(root_ / "working" / "sux2.dat") << "WORKING TWO\r\n";
  }
  void TearDown() override { fs::remove_all(root_); }

  bool Run(ChildPc& pc, std::vector<std::string> words, bool with_working = true) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    DocumentViewer viewer(pc, {with_working ? root_ / "working" : fs::path(), root_ / "documents"});
    return viewer.Run("/bin/interpreter", arguments.data(), nullptr);
  }
  fs::path root_;
};

TEST_F(DocumentViewerTest, ShowsTheDocumentUntilClosedWithTheCursorHidden) {
  ScriptedPc pc({machine::kKeyDown, machine::kKeyUp, machine::kKeyUp, machine::kKeyEscape});
  EXPECT_TRUE(Run(pc, {"COMMAND", "/C", "edit", "sux1.dat"}));
  // Drawn at the start and once per move; the second Up is above the start and draws nothing.
  ASSERT_EQ(pc.screens.size(), 3u);
  EXPECT_EQ(pc.FirstRow(0, 1), "INSTALLED ONE");
  EXPECT_EQ(pc.FirstRow(1, 1), "line 2");
  EXPECT_EQ(pc.FirstRow(2, 1), "INSTALLED ONE");
  EXPECT_EQ(pc.events, (std::vector<std::string>{"hide", "key", "key", "key", "key", "show"}));
}

TEST_F(DocumentViewerTest, FindsTheDocumentAsTheInterpreterDoes) {
  struct Case {
    const char* name;
    bool with_working;
    const char* first_line;
  };
  const Case cases[] = {
      {"sux2.dat", true, "WORKING TWO"},                              // the working folder's copy first
      {"sux2.dat", false, "INSTALLED TWO"},                           // a caller's: the installed documents only
      {"SUX1.DAT", true, "  The document SUX1.DAT cannot be read."},  // names are not folded
      {"../documents/sux1.dat", false, "  The document ../documents/sux1.dat cannot be read."},
      {"sux9.dat", true, "  The document sux9.dat cannot be read."},
  };
  for (const Case& c : cases) {
    ScriptedPc pc({machine::KeystrokeForCharacter('q')});
    EXPECT_TRUE(Run(pc, {"COMMAND", "/c", "EDIT", c.name}, c.with_working)) << c.name;
    ASSERT_EQ(pc.screens.size(), 1u);
    EXPECT_EQ(pc.FirstRow(0, c.first_line[0] == ' ' ? 2 : 1), c.first_line) << c.name;
  }
}

TEST_F(DocumentViewerTest, AnyOtherCommandDoesNotStart) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"COMMAND", "/C", "del", "sux1.dat"}, {"COMMAND", "/C", "edit"}, {"COMMAND"}, {"COMMAND", "sux1.dat"}}) {
    ScriptedPc pc({});
    EXPECT_FALSE(Run(pc, words));
    EXPECT_TRUE(pc.screens.empty());
    EXPECT_TRUE(pc.events.empty());
  }
}

TEST_F(DocumentViewerTest, OnlyRegularFilesOfBoundedSize) {
  const fs::path fifo = root_ / "documents" / "fifo.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadDocumentFile(fifo));  // refused at once, not waited on
  EXPECT_FALSE(ReadDocumentFile(root_ / "documents"));
  EXPECT_FALSE(ReadDocumentFile(root_ / "documents" / "missing.dat"));
  const fs::path large = root_ / "documents" / "large.dat";
  std::ofstream(large) << std::string(kMaxDocumentBytes + 1, 'x');
  EXPECT_FALSE(ReadDocumentFile(large));
  const fs::path largest = root_ / "documents" / "largest.dat";
  std::ofstream(largest) << std::string(kMaxDocumentBytes, 'x');
  ASSERT_TRUE(ReadDocumentFile(largest));
  EXPECT_EQ(ReadDocumentFile(largest)->size(), kMaxDocumentBytes);
}

}  // namespace
}  // namespace platform::host::viewer
