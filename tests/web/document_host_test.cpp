#include "platform/host/display/web/document_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/keystrokes.h"

namespace platform::host::display::web {
namespace {

class RecordingViewer final : public DocumentViewer {
 public:
  void Show(std::string_view shown_name, std::string_view shown_text) override {
    ++shows;
    name = shown_name;
    text = shown_text;
  }
  int shows = 0;
  std::string name;
  std::string text;
};

// The PC's keyboard buffer as the viewer sees it.
class Keyboard final : public TypedAheadKeys {
 public:
  std::optional<std::uint16_t> Take() override {
    if (waiting.empty()) return std::nullopt;
    const std::uint16_t key = waiting.front();
    waiting.pop_front();
    return key;
  }
  void Put(std::uint16_t keystroke) override { waiting.push_back(keystroke); }
  std::deque<std::uint16_t> waiting;
};

TEST(DocumentHostTest, DosTextBecomesUtf8Lines) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone\rcr\nlf", "lone\ncr\nlf"},
      {"tab\there", "tab\there"},
      {"\xC9\xCD\xBB \xB0\xDB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\xE2\x96\x88"},  // ╔═╗ ░█
      {std::string("\x01\x00x", 3), "\xE2\x98\xBA x"},  // ☺, NUL as a blank
      {"end\x1A"
       "after",
       "end"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentText(c.bytes), c.expected) << c.bytes;
}

class DocumentHostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("nocarrier-document-host-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "sux2.dat", std::ios::binary) << "Hello\r\nBBS\r\n\x1A";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  bool Run(std::vector<const char*> words) {
    words.push_back(nullptr);
    return host_.RunChild(words[0], const_cast<char* const*>(words.data()));
  }

  RecordingViewer viewer_;
  Keyboard keyboard_;
  DocumentHost host_{viewer_, keyboard_};
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

TEST_F(DocumentHostRunTest, EditCommandShowsTheDocumentFromTheCurrentFolder) {
  EXPECT_TRUE(Run({"C:\\COMMAND.COM", "/C", "edit", "sux2.dat"}));
  EXPECT_EQ(viewer_.shows, 1);
  EXPECT_EQ(viewer_.name, "sux2.dat");
  EXPECT_EQ(viewer_.text, "Hello\nBBS\n");
}

TEST_F(DocumentHostRunTest, AnythingElseDoesNotStart) {
  EXPECT_FALSE(Run({"C:\\COMMAND.COM", "/C", "edit", "missing.dat"}));
  EXPECT_FALSE(Run({"C:\\COMMAND.COM", "/C", "type", "sux2.dat"}));
  EXPECT_FALSE(Run({"C:\\COMMAND.COM", "/C", "edit"}));
  EXPECT_EQ(viewer_.shows, 0);
}

TEST_F(DocumentHostRunTest, AnEscTypedAheadClosesTheViewerAsItOpensAndLeavesTheKeysAfterIt) {
  constexpr std::uint16_t kEsc = machine::kKeyEscape;
  constexpr std::uint16_t kEnter = machine::kKeyEnter;
  constexpr std::uint16_t k2 = 0x0332;
  constexpr std::uint16_t kX = 0x2D78;
  struct Case {
    std::vector<std::uint16_t> typed_ahead;
    int shows;
    std::vector<std::uint16_t> left_waiting;
  };
  const Case cases[] = {
      {{}, 1, {}},
      {{kX, kEnter}, 1, {kX, kEnter}},  // no Esc: the keys are the program's, in their order
      {{kEsc}, 0, {}},
      {{kX, kEsc, k2, kEnter}, 0, {k2, kEnter}},  // the keys before the Esc were the viewer's
      {{kEsc, kEsc}, 0, {kEsc}},                  // one Esc closes one viewer
      {{kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kX, kEsc}, 0, {}},  // a full buffer
  };
  for (const Case& c : cases) {
    viewer_.shows = 0;
    keyboard_.waiting.assign(c.typed_ahead.begin(), c.typed_ahead.end());
    EXPECT_TRUE(Run({"C:\\COMMAND.COM", "/C", "edit", "sux2.dat"}));
    EXPECT_EQ(viewer_.shows, c.shows) << c.typed_ahead.size() << " keys typed ahead";
    EXPECT_EQ(std::vector<std::uint16_t>(keyboard_.waiting.begin(), keyboard_.waiting.end()), c.left_waiting)
        << c.typed_ahead.size() << " keys typed ahead";
  }
}

}  // namespace
}  // namespace platform::host::display::web
