// The nocarrier command line.

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/launcher_options.h"
#include "platform/machine/keystrokes.h"

namespace platform::host {
namespace {

bool Parse(std::vector<const char*> words, LauncherOptions& options, std::string& error) {
  words.insert(words.begin(), "nocarrier");
  return ParseLauncherOptions(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(LauncherOptions, DisplaysAndSpeed) {
  struct Case {
    std::vector<const char*> words;
    Display display;
    double speed;
  };
  const Case cases[] = {
      {{}, Display::kTerminal, 1.0},
      {{"--window"}, Display::kWindow, 1.0},
      {{"--headless", "--speed", "2.5"}, Display::kHeadless, 2.5},
      {{"--screenshot-at", "17.5s", "a.png"}, Display::kHeadless, 1.0},
      {{"--speed", "0.5"}, Display::kTerminal, 0.5},
  };
  for (const Case& c : cases) {
    LauncherOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.words, options, error)) << error;
    EXPECT_EQ(options.display, c.display);
    EXPECT_DOUBLE_EQ(options.speed, c.speed);
  }
}

TEST(LauncherOptions, KeysScreenshotsAndTimes) {
  LauncherOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--key", "16s=x", "--key", "20500ms=Enter", "--key", "1.25=Break", "--key", "3s=F2",
                     "--screenshot-at", "30s", "late.png", "--screenshot-at", "17.5", "early.png"},
                    options, error))
      << error;
  ASSERT_EQ(options.keys.size(), 4u);
  EXPECT_EQ(options.keys[0].at_ms, 16'000u);
  EXPECT_EQ(options.keys[0].keystroke, machine::KeystrokeForCharacter('x'));
  EXPECT_EQ(options.keys[1].at_ms, 20'500u);
  EXPECT_EQ(options.keys[1].keystroke, machine::kKeyEnter);
  EXPECT_EQ(options.keys[2].at_ms, 1'250u);
  EXPECT_TRUE(options.keys[2].is_break);
  EXPECT_EQ(options.keys[3].keystroke, 0x3C00);
  ASSERT_EQ(options.screenshots.size(), 2u);
  EXPECT_EQ(options.screenshots[0].path, "early.png");  // in time order
  EXPECT_EQ(options.screenshots[0].at_ms, 17'500u);
}

TEST(LauncherOptions, MistakesAreRefusedWithAReason) {
  const std::vector<std::vector<const char*>> mistakes = {
      {"--colour"},       {"-x"},           {"--speed"},          {"--speed", "fast"},       {"--speed", "0"},
      {"--key", "16s"},   {"--key", "s=x"}, {"--key", "1s=Nope"}, {"--screenshot-at", "1s"}, {"--window", "--headless"},
      {"--stop-at", "0"}, {"extra"},
  };
  for (const auto& words : mistakes) {
    LauncherOptions options;
    std::string error;
    EXPECT_FALSE(Parse(words, options, error)) << words[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace platform::host
