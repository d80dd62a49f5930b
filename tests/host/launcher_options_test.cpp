// The nocarrier command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/run/launcher_options.h"
#include "platform/machine/clock.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::run {
namespace {

bool Parse(std::vector<const char*> words, run::LauncherOptions& options, std::string& error) {
  words.insert(words.begin(), "nocarrier");
  return run::ParseLauncherOptions(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(LauncherOptions, DisplaysAndSpeed) {
  struct Case {
    std::vector<const char*> words;
    run::Display display;
    double speed;
  };
  const Case cases[] = {
      {{}, run::Display::kTerminal, 1.0},
      {{"--window"}, run::Display::kWindow, 1.0},
      {{"--headless", "--speed", "2.5"}, run::Display::kHeadless, 2.5},
      {{"--screenshot-at", "17.5s", "a.png"}, run::Display::kHeadless, 1.0},
      {{"--speed", "0.5"}, run::Display::kTerminal, 0.5},
  };
  for (const Case& c : cases) {
    run::LauncherOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.words, options, error)) << error;
    EXPECT_EQ(options.display, c.display);
    EXPECT_DOUBLE_EQ(options.speed, c.speed);
  }
}

TEST(LauncherOptions, GraphicsModes) {
  const std::pair<const char*, run::GraphicsMode> cases[] = {{"auto", run::GraphicsMode::kAuto},
                                                             {"cells", run::GraphicsMode::kCells},
                                                             {"kitty", run::GraphicsMode::kKitty},
                                                             {"sixel", run::GraphicsMode::kSixel},
                                                             {"iterm2", run::GraphicsMode::kIterm2}};
  for (const auto& [name, mode] : cases) {
    run::LauncherOptions options;
    options.graphics = run::GraphicsMode::kCells == mode ? run::GraphicsMode::kAuto : run::GraphicsMode::kCells;
    std::string error;
    ASSERT_TRUE(Parse({"--graphics", name}, options, error)) << error;
    EXPECT_EQ(options.graphics, mode) << name;
  }
  run::LauncherOptions defaults;
  EXPECT_EQ(defaults.graphics, run::GraphicsMode::kAuto);
}

TEST(LauncherOptions, KeysScreenshotsAndTimes) {
  run::LauncherOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--key", "16s=x", "--key", "20500ms=Enter", "--key", "1.25=Break", "--key", "3s=F2", "--key",
                     "20s=pause", "--screenshot-at", "30s", "late.png", "--screenshot-at", "17.5", "early.png"},
                    options, error))
      << error;
  ASSERT_EQ(options.keys.size(), 5u);
  EXPECT_EQ(options.keys[0].at_ms, 16'000u);
  EXPECT_EQ(options.keys[0].keystroke, machine::KeystrokeForCharacter('x'));
  EXPECT_EQ(options.keys[1].at_ms, 20'500u);
  EXPECT_EQ(options.keys[1].keystroke, machine::kKeyEnter);
  EXPECT_EQ(options.keys[2].at_ms, 1'250u);
  EXPECT_TRUE(options.keys[2].is_break);
  EXPECT_EQ(options.keys[3].keystroke, 0x3C00);
  EXPECT_TRUE(options.keys[4].is_pause);
  EXPECT_FALSE(options.keys[4].is_break);
  ASSERT_EQ(options.screenshots.size(), 2u);
  EXPECT_EQ(options.screenshots[0].path, "early.png");  // in time order
  EXPECT_EQ(options.screenshots[0].at_ms, 17'500u);

  run::LauncherOptions watching;
  ASSERT_TRUE(Parse({"--demo", "--start-at", "40s"}, watching, error)) << error;
  EXPECT_EQ(watching.start_at_ms, 40'000u);
  EXPECT_EQ(watching.display, run::Display::kTerminal);
}

TEST(LauncherOptions, MistakesAreRefusedWithAReason) {
  const std::vector<std::vector<const char*>> mistakes = {
      {"--colour"},
      {"-x"},
      {"--speed"},
      {"--speed", "fast"},
      {"--speed", "0"},
      {"--key", "16s"},
      {"--key", "s=x"},
      {"--key", "1s=Nope"},
      {"--screenshot-at", "1s"},
      {"--window", "--headless"},
      {"--text", "--window"},
      {"--text", "--record", "show.cast", "--demo"},
      {"--stop-at", "0"},
      {"extra"},
      // Times beyond what the virtual clock holds, function keys beyond F12 or beyond an int.
      {"--stop-at", "651322084377s"},
      {"--stop-at", "1e300"},
      {"--key", "400000000000s=x"},
      {"--screenshot-at", "999999999999999999999ms", "a.png"},
      {"--key", "1s=F4294967297"},
      {"--key", "1s=F13"},
      {"--key", "1s=F0"},
      {"--key", "1s=F-1"},
      {"--graphics"},
      {"--graphics", "Kitty"},
      {"--graphics", "png"},
      {"--start-at", "soon"},
      {"--start-at", "40s", "--record", "a.cast", "--demo"},
      {"--start-at", "40s", "--screenshot-at", "41s", "a.png"},
  };
  for (const auto& words : mistakes) {
    run::LauncherOptions options;
    std::string error;
    EXPECT_FALSE(Parse(words, options, error)) << words[0];
    EXPECT_FALSE(error.empty());
    // As the launcher prints it, every line fits 80 columns.
    std::istringstream lines("nocarrier: " + error);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << "[" << line << "]";
  }
}

TEST(LauncherOptions, TheMistakeIsNamed) {
  struct Case {
    std::vector<const char*> words;
    const char* error;
  };
  const Case cases[] = {
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--window", "extra"}, "unexpected argument 'extra'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"--window=yes"}, "option '--window' takes no value"},
      {{"--speed"}, "option '--speed' needs a value"},
      {{"--screenshot-at", "5"}, "--screenshot-at needs TIME and FILE, as in --screenshot-at 5s a.png"},
      {{"--screenshot-at"}, "--screenshot-at needs TIME and FILE, as in --screenshot-at 5s a.png"},
      {{"--screenshot-at", "5", "--stop-at", "6"},
       "--screenshot-at needs TIME and FILE, as in --screenshot-at 5s a.png"},
      {{"--screenshot-at=5"}, "--screenshot-at needs TIME and FILE, as in --screenshot-at 5s a.png"},
      // Odd values: an empty name, a name of another kind, a time of 0 where the run would have
      // nothing, a time past the clock's end, a part of the demonstration after its end, and an
      // option of one value given twice.
      {{"--record", ""}, "--record needs a FILE name, as in --record show.cast"},
      {{"--screenshot-at", "5s", ""}, "--screenshot-at needs a FILE name, as in --screenshot-at 5s a.png"},
      {{"--record", "show.avi"}, "--record 'show.avi': the name must end in .cast, .webp, .gif, .mp4, .webm or .txt"},
      {{"--record", "dir/.cast"}, "--record 'dir/.cast': the name must end in .cast, .webp, .gif, .mp4, .webm or .txt"},
      {{"--screenshot-at", "5s", "a.txt"}, "--screenshot-at writes a PNG: 'a.txt' does not end in .png"},
      {{"--screenshot-at", "5s", "shots/.png"}, "--screenshot-at writes a PNG: 'shots/.png' does not end in .png"},
      {{"--stop-at", "0"}, "--stop-at 0 would end the run before its first frame:\ngive a later TIME"},
      {{"--stop-at=0ms"}, "--stop-at 0ms would end the run before its first frame:\ngive a later TIME"},
      {{"--record", "a.cast", "--to", "0s"},
       "--to 0s would end the recording before its first frame:\ngive a later TIME"},
      {{"--stop-at", "soon"},
       "--stop-at 'soon' is not a time such as 60s\n(seconds, as 17.5 or 17.5s, or milliseconds, as 17500ms)"},
      {{"--from", "1e300"},
       "--from '1e300' is not a time such as 17s\n(seconds, as 17.5 or 17.5s, or milliseconds, as 17500ms)"},
      {{"--stop-at", "651322084377s"},
       "--stop-at '651322084377s':\nlater than the virtual clock goes (about 10326 years)"},
      {{"--key", "400000000000s=x"},
       "--key '400000000000s=x':\nits time is later than the virtual clock goes (about 10326 years)"},
      {{"--key", "1s=Nope"},
       "--key '1s=Nope' is not TIME=KEY such as 16s=x or 20.5s=Enter\n(KEY a character, a key name or F1-F12)"},
      {{"--demo", "--from", "1000s", "--record", "a.cast"},
       "--from 1000.0s is after the demonstration has ended (at 94.0s):\nnothing would be recorded"},
      {{"--record", "a.cast", "--record", "b.cast"}, "--record is given twice: say it once"},
      {{"--speed=2", "--speed", "2"}, "--speed is given twice: say it once"},
      {{"--kiosk", "--idle-limit", "5m", "--idle-limit", "6m"}, "--idle-limit is given twice: say it once"},
  };
  for (const Case& c : cases) {
    run::LauncherOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.words, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// What is near the mistakes above and right: a bare 0 as a time, a PNG's name in capitals, the
// options that repeat (keys, screenshots, and one without a value said again), and a part of
// the demonstration before its end.
TEST(LauncherOptions, ValuesNearTheMistakesAreTaken) {
  const std::vector<std::vector<const char*>> right = {
      {"--key", "0=x", "--start-at", "0"},
      {"--record", "a.cast", "--from", "0", "--to", "1s", "--demo"},
      {"--screenshot-at", "5s", "A.PNG", "--screenshot-at", "6s", "b.png"},
      {"--key", "1s=x", "--key", "2s=y", "--mute", "--mute"},
      {"--demo", "--record", "credits.cast", "--from", "93.9s"},
  };
  for (const auto& words : right) {
    run::LauncherOptions options;
    std::string error;
    EXPECT_TRUE(Parse(words, options, error)) << words[0] << " " << words[1] << ": " << error;
  }
}

// --option=VALUE for every option with a value, and key names in any case.
TEST(LauncherOptions, ValuesAfterAnEqualsSignAndKeyNamesInAnyCase) {
  run::LauncherOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--speed=4", "--key=16s=x", "--key", "17s=enter", "--key=18s=ESC", "--key", "19s=f2",
                     "--key=20s=BREAK", "--key=21s=space", "--key=22s=X", "--key=23s=pagedown", "--key=24s=HOME",
                     "--stop-at=60s", "--screenshot-at=17.5s", "a.png"},
                    options, error))
      << error;
  EXPECT_DOUBLE_EQ(options.speed, 4.0);
  EXPECT_EQ(options.stop_at_ms, 60'000u);
  ASSERT_EQ(options.screenshots.size(), 1u);
  EXPECT_EQ(options.screenshots[0].at_ms, 17'500u);
  EXPECT_EQ(options.screenshots[0].path, "a.png");
  ASSERT_EQ(options.keys.size(), 9u);
  EXPECT_EQ(options.keys[0].keystroke, machine::KeystrokeForCharacter('x'));
  EXPECT_EQ(options.keys[1].keystroke, machine::kKeyEnter);
  EXPECT_EQ(options.keys[2].keystroke, machine::kKeyEscape);
  EXPECT_EQ(options.keys[3].keystroke, 0x3C00);
  EXPECT_TRUE(options.keys[4].is_break);
  EXPECT_EQ(options.keys[5].keystroke, 0x3920);
  EXPECT_EQ(options.keys[6].keystroke, machine::KeystrokeForCharacter('X'));  // a character keeps its case
  EXPECT_EQ(options.keys[7].keystroke, machine::kKeyPageDown);
  EXPECT_EQ(options.keys[8].keystroke, machine::kKeyHome);

  run::LauncherOptions recording;
  ASSERT_TRUE(Parse({"--record=a.cast", "--from=1s", "--to=5s", "--fps=30"}, recording, error)) << error;
  EXPECT_EQ(recording.record_path, "a.cast");
  EXPECT_EQ(recording.record_from_ms, 1'000u);
  EXPECT_EQ(recording.record_to_ms, 5'000u);
  EXPECT_DOUBLE_EQ(recording.record_fps, 30.0);
}

// The help fits 80 columns, and every description starts in the same column.
TEST(LauncherOptions, TheKioskAndTheLimitsOfACall) {
  struct Case {
    std::vector<const char*> words;
    bool accepted;
    std::uint64_t idle_ms, call_ms, stall_ms;
  };
  const Case cases[] = {
      {{"--kiosk"}, true, 600'000, 3'600'000, 30'000},
      {{"--kiosk", "--idle-limit", "2m", "--call-limit=1.5h", "--stall-limit", "5s"}, true, 120'000, 5'400'000, 5'000},
      {{"--kiosk", "--idle-limit", "0", "--call-limit", "0"}, true, 0, 0, 30'000},  // no limits
      {{"--kiosk", "--idle-limit", "90"}, true, 90'000, 3'600'000, 30'000},
      {{"--kiosk", "--stall-limit", "0"}, false, 0, 0, 0},  // a caller who never reads is always dropped
      {{"--kiosk", "--idle-limit", "10 m"}, false, 0, 0, 0},
      {{"--kiosk", "--idle-limit", "m"}, false, 0, 0, 0},
      {{"--kiosk", "--call-limit", "1hh"}, false, 0, 0, 0},
      {{"--idle-limit", "5m"}, false, 0, 0, 0},  // limits are the kiosk's
      {{"--kiosk", "--window"}, false, 0, 0, 0},
      {{"--kiosk", "--headless"}, false, 0, 0, 0},
      {{"--kiosk", "--record", "a.cast"}, false, 0, 0, 0},
      {{"--kiosk", "--screenshot-at", "5s", "a.png"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LauncherOptions options;
    std::string error;
    const bool accepted = Parse(c.words, options, error);
    ASSERT_EQ(accepted, c.accepted) << c.words.back() << ": " << error;
    if (!accepted) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_TRUE(options.kiosk);
    EXPECT_FALSE(options.file_hotkeys);  // no hotkey of a caller's may write a file
    EXPECT_FALSE(options.host_controls);
    EXPECT_EQ(options.display, Display::kTerminal);
    EXPECT_EQ(options.idle_limit_ms, c.idle_ms);
    EXPECT_EQ(options.call_limit_ms, c.call_ms);
    EXPECT_EQ(options.stall_limit_ms, c.stall_ms);
  }
  LauncherOptions plain;
  std::string error;
  ASSERT_TRUE(Parse({}, plain, error));
  EXPECT_TRUE(plain.file_hotkeys);
  EXPECT_TRUE(plain.host_controls);
}

TEST(LauncherOptions, TheHelpIsAlignedAndFits80Columns) {
  std::istringstream lines(run::kLauncherUsage);
  std::size_t column = 0;
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("  -", 0) == 0) {
      const std::size_t gap = line.find("  ", 2);
      ASSERT_NE(gap, std::string::npos) << line;
      const std::size_t description = line.find_first_not_of(' ', gap);
      if (column == 0) column = description;
      EXPECT_EQ(description, column) << line;
      ++options;
    } else if (options > 0 && line.rfind("   ", 0) == 0) {
      EXPECT_EQ(line.find_first_not_of(' '), column) << line;
    }
  }
  EXPECT_GT(options, 10);
}

TEST(LauncherOptions, TimesUpToTheClocksEnd) {
  run::LauncherOptions options;
  std::string error;
  const std::string latest = std::to_string(run::kLatestVirtualTimeMs) + "ms";
  ASSERT_TRUE(Parse({"--stop-at", latest.c_str(), "--key", "1s=F12"}, options, error)) << error;
  EXPECT_EQ(options.stop_at_ms, run::kLatestVirtualTimeMs);
  EXPECT_EQ(options.keys[0].keystroke, machine::kKeyF12);
  // The latest time is still a time on the clock: it does not wrap around.
  EXPECT_GT(machine::Milliseconds(run::kLatestVirtualTimeMs), machine::Milliseconds(1));
  const std::string later = std::to_string(run::kLatestVirtualTimeMs + 1) + "ms";
  EXPECT_FALSE(Parse({"--stop-at", later.c_str()}, options, error));
  EXPECT_NE(error.find("later than the virtual clock goes"), std::string::npos) << error;
}

TEST(LauncherOptions, NoMoreKeysThanTheQueueHolds) {
  std::vector<std::string> words;
  for (int i = 0; i < 1025; ++i) words.push_back("--key"), words.push_back(std::to_string(i) + "ms=x");
  for (const std::size_t keys : {1024u, 1025u}) {
    std::vector<const char*> argv;
    for (std::size_t i = 0; i < keys * 2; ++i) argv.push_back(words[i].c_str());
    run::LauncherOptions options;
    std::string error;
    EXPECT_EQ(Parse(argv, options, error), keys == 1024u) << keys << ": " << error;
  }
}

}  // namespace
}  // namespace platform::host::run
