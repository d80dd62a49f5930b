#include "tools/comspec/editor_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/text/command_tail.h"

namespace tools::comspec {
namespace {

using platform::host::text::FileToEdit;
using Words = std::vector<std::string>;

TEST(EditorCommandTest, CommandsSplitIntoWordsWithSimpleQuoting) {
  struct Case {
    const char* command;
    std::optional<Words> words;
  };
  const Case cases[] = {
      {"vim", Words{"vim"}},
      {"  emacs   -nw  ", Words{"emacs", "-nw"}},
      {"code --wait", Words{"code", "--wait"}},
      {"'/opt/my editor/bin/ed' -x", Words{"/opt/my editor/bin/ed", "-x"}},
      {"\"/opt/my editor/ed\" \"a \\\"b\\\" \\\\c\"", Words{"/opt/my editor/ed", "a \"b\" \\c"}},
      {"my\\ editor", Words{"my editor"}},
      {"ab'c d'e", Words{"abc de"}},
      {"nano $HOME;rm", Words{"nano", "$HOME;rm"}},  // no shell: nothing expands
      {"''", Words{""}},
      {"", Words{}},
      {"'unclosed", std::nullopt},
      {"\"unclosed", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.command), c.words) << c.command;
}

TEST(EditorCommandTest, VisualThenEditorThenTheFirstFallbackOnPath) {
  EXPECT_EQ(ChooseEditor("vis -a", "ed", "/nowhere").words, (Words{"vis", "-a"}));
  EXPECT_EQ(ChooseEditor("", "ed -b", "/nowhere").words, (Words{"ed", "-b"}));
  EXPECT_EQ(ChooseEditor(nullptr, "  ", "/nowhere").words, Words{});

  const auto directory = std::filesystem::temp_directory_path() / ("comspec-path-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory / "a");
  std::filesystem::create_directories(directory / "b");
  for (const auto& file : {directory / "a" / "vi", directory / "b" / "nano"}) {
    std::ofstream(file) << "#!/bin/sh\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  const std::string path = (directory / "a").string() + ":" + (directory / "b").string();
  EXPECT_EQ(ChooseEditor(nullptr, nullptr, path.c_str()).words, Words{(directory / "b" / "nano").string()});
  std::filesystem::remove(directory / "b" / "nano");
  EXPECT_EQ(ChooseEditor(nullptr, nullptr, path.c_str()).words, Words{(directory / "a" / "vi").string()});
  std::filesystem::remove(directory / "a" / "vi");
  const EditorChoice none = ChooseEditor(nullptr, nullptr, path.c_str());
  EXPECT_TRUE(none.words.empty());
  EXPECT_FALSE(none.error.empty());
  EXPECT_FALSE(ChooseEditor("'oops", "nano", path.c_str()).error.empty());
  std::filesystem::remove_all(directory);
}

TEST(CommandTailTest, OnlySlashCEditFileIsUnderstood) {
  struct Case {
    std::vector<const char*> argv;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {{"comspec", "/C", "edit", "sux1.dat"}, "sux1.dat"},
      {{"comspec", "/c", "EDIT", "SUX4.DAT"}, "SUX4.DAT"},
      {{"comspec", "/C", "Edit", "a b"}, "a b"},
      {{"comspec", "/K", "edit", "sux1.dat"}, std::nullopt},
      {{"comspec", "/C", "type", "sux1.dat"}, std::nullopt},
      {{"comspec", "/C", "edit"}, std::nullopt},
      {{"comspec", "/C", "edit", "a", "b"}, std::nullopt},
      {{"comspec", "/C", "edit", ""}, std::nullopt},
      {{"comspec"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileToEdit(static_cast<int>(c.argv.size()), c.argv.data()), c.file) << testing::PrintToString(c.argv);
  }
}

}  // namespace
}  // namespace tools::comspec
