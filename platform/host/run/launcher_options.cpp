#include "platform/host/run/launcher_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>

#include <strings.h>

#include "platform/host/run/demo_script.h"
#include "platform/host/run/output_names.h"
#include "platform/machine/key_controller.h"
#include "platform/machine/keystrokes.h"

namespace platform::host::run {

const char kLauncherUsage[] =
    "Usage: nocarrier [OPTION]...\n"
    "Plays the NO CARRIER text-mode presentation on an emulated VGA PC, in this\n"
    "terminal (at least 80x25) unless an option says otherwise.\n"
    "\n"
    "Options:\n"
    "  --window                   play in a pixel-exact window (720x400 VGA text\n"
    "                             mode)\n"
    "  --text                     the show as lines of text on standard output: no\n"
    "                             cursor addressing, no colours (for TERM=dumb, a\n"
    "                             screen reader, a serial line or a log)\n"
    "  --headless                 no display; the machine runs as fast as it can\n"
    "                             unless --speed is given (for screenshots, tests\n"
    "                             and recording)\n"
    "  --speed N                  run the virtual clock N times real time\n"
    "                             (default 1)\n"
    "  --key TIME=KEY             press KEY at virtual TIME; KEY is a character or\n"
    "                             one of Enter, Esc, Backspace, Tab, Space, F1-F12,\n"
    "                             Up, Down, Left, Right, PageUp, PageDown, Home,\n"
    "                             End, Break, Pause (in any case)\n"
    "  --screenshot-at TIME FILE  write the frame shown at virtual TIME as a PNG\n"
    "                             (implies --headless; the run ends after the last\n"
    "                             screenshot)\n"
    "  --stop-at TIME             end the run at virtual TIME (exit code 0)\n"
    "  --start-at TIME            play from virtual TIME: the machine runs there at\n"
    "                             once with the keys of --demo and --key, then in\n"
    "                             real time (--demo --start-at 40s opens at the\n"
    "                             tour)\n"
    "  --graphics MODE            how the terminal shows the screen: auto (the\n"
    "                             default: the VGA picture where the terminal shows\n"
    "                             images, text cells inside tmux or screen), cells,\n"
    "                             kitty, sixel or iterm2\n"
    "  --mute                     no beeps: the window's PC speaker and the\n"
    "                             terminal's bell\n"
    "  --reduce-motion            no fades, no moving bar, no blinking: a screen\n"
    "                             whose colours are changing is shown once they\n"
    "                             hold still (every display and recording)\n"
    "  --demo                     press the keys of a built-in first visit through\n"
    "                             the whole show\n"
    "  --record FILE              record the run into FILE, in virtual time\n"
    "                             (implies --headless): .cast (asciicast for\n"
    "                             asciinema), .webp (lossless animation), .gif\n"
    "                             (merged to at most 50 pictures a second, the most\n"
    "                             GIF players show), .mp4 or .webm (made by the\n"
    "                             ffmpeg program), .txt (a transcript: each page\n"
    "                             and each line typed, as text, with its time)\n"
    "  --from TIME                start the recording at virtual TIME\n"
    "  --to TIME                  end the recording and the run at virtual TIME\n"
    "  --fps N                    frames per second of a video recording\n"
    "                             (default 70.087)\n"
    "  --kiosk                    the show for a caller of the board (telnet or\n"
    "                             ssh): documents in the built-in viewer, no\n"
    "                             program run, no suspend, the environment left\n"
    "                             unread, and the limits below\n"
    "  --idle-limit TIME          with --kiosk: hang up after TIME without a key\n"
    "                             (default 10m; 0 for none)\n"
    "  --call-limit TIME          with --kiosk: hang up after TIME in all (default\n"
    "                             1h; 0 for none)\n"
    "  --stall-limit TIME         with --kiosk: drop a caller whose terminal takes\n"
    "                             no output for TIME (default 30s)\n"
    "  --help                     show this help\n"
    "  --version                  show the version\n"
    "\n"
    "A value may also follow its option after an equals sign: --speed=4.\n"
    "--key and --screenshot-at may be given many times; any other option with a\n"
    "value, once.\n"
    "TIME is seconds (17.5 or 17.5s) or milliseconds (17500ms) from the start;\n"
    "a limit may also be given in minutes (10m) or hours (1h).\n"
    "The document choices run $COMSPEC, or else the nocarrier-comspec that came\n"
    "with nocarrier; --headless and --kiosk show the document in a viewer of\n"
    "their own instead (arrows, PageUp, PageDown, Home, End; Esc or q to go\n"
    "back).\n"
    "Ctrl-C (in the window also Ctrl-Break) is the PC's Ctrl-Break. A second one\n"
    "while the first is pending ends the show at once (exit code 255). In the\n"
    "terminal Ctrl-Z suspends the show; fg resumes it.\n"
    "Pause (in the terminal also Ctrl-S) is the PC's Pause: the program stops where\n"
    "it is, the screen as it stands, until the next key, which it does not get.\n"
    "\n"
    "Keys of the window and the terminal that act on the show from outside the PC\n"
    "(none reaches its keyboard; none in a --kiosk):\n"
    "  Alt+Left, Alt+Right        to the previous or next chapter (the login, the\n"
    "                             title, the introduction, the menu, each document,\n"
    "                             tour page, the epilogue, the credits); back goes to\n"
    "                             the start of the chapter under way, or within its\n"
    "                             first two seconds to the one before, and plays the\n"
    "                             keys typed up to there again; on goes as far as the\n"
    "                             keys ahead are known\n"
    "  Alt+Pause                  hold the machine's clock, and let it go on (in the\n"
    "                             terminal Alt+Ctrl-S)\n"
    "  Ctrl+F5                    write the screen as a PNG, pixel for pixel as the\n"
    "                             window shows it, to nocarrier-YYYYMMDD-HHMMSS.png\n"
    "                             in $XDG_PICTURES_DIR (else the working folder); an\n"
    "                             existing file is never replaced\n"
    "  Ctrl+Alt+F5                start and stop a recording of the show as it plays,\n"
    "                             beside the screenshots: .webp from the window,\n"
    "                             .cast from the terminal\n"
    "  Ctrl+F11, Ctrl+F12         half or twice the speed (1/4 to 64)\n"
    "  Alt+Enter                  full screen (the window)\n";

bool ParseVirtualTime(const std::string& text, std::uint64_t& milliseconds) {
  std::string number = text;
  double scale = 1000.0;
  if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
    number.resize(number.size() - 2);
    scale = 1.0;
  } else if (!number.empty() && number.back() == 's') {
    number.pop_back();
  }
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (*end != '\0' || !(value * scale <= static_cast<double>(kLatestVirtualTimeMs))) return false;
  milliseconds = static_cast<std::uint64_t>(std::llround(value * scale));
  return milliseconds <= kLatestVirtualTimeMs;
}

bool ParseDuration(const std::string& text, std::uint64_t& milliseconds) {
  if (text.size() > 1 && (text.back() == 'm' || text.back() == 'h') &&
      text.find_last_of("0123456789") == text.size() - 2) {
    std::uint64_t count = 0;
    if (!ParseVirtualTime(text.substr(0, text.size() - 1), count)) return false;
    const double scale = text.back() == 'm' ? 60.0 : 3600.0;
    const double scaled = static_cast<double>(count) * scale;
    if (!(scaled <= static_cast<double>(kLatestVirtualTimeMs))) return false;
    milliseconds = static_cast<std::uint64_t>(std::llround(scaled));
    return true;
  }
  return ParseVirtualTime(text, milliseconds);
}

namespace {

// Digits with at most one point, and a unit: the form of a time, whatever its size.
bool HasTheFormOfATime(std::string number) {
  if (number.ends_with("ms")) {
    number.resize(number.size() - 2);
  } else if (number.ends_with('s')) {
    number.pop_back();
  }
  return number.find_first_of("0123456789") != std::string::npos &&
         number.find_first_not_of("0123456789.") == std::string::npos &&
         std::count(number.begin(), number.end(), '.') <= 1;
}

// How far the virtual clock goes, as a person reads it.
std::string LatestVirtualTime() {
  constexpr std::uint64_t kMillisecondsAYear = 1000ULL * 60 * 60 * 24 * 365;
  return "about " + std::to_string(kLatestVirtualTimeMs / kMillisecondsAYear) + " years";
}

// The complaint about a TIME value: one too late for the clock, or one that is no time.
// The value given first, so that the fixed words fit the line whatever it is.
std::string TimeError(const std::string& option, const std::string& example, const std::string& text) {
  if (HasTheFormOfATime(text)) {
    return option + " '" + text + "':\nlater than the virtual clock goes (" + LatestVirtualTime() + ")";
  }
  return option + " '" + text + "' is not a time such as " + example +
         "\n(seconds, as 17.5 or 17.5s, or milliseconds, as 17500ms)";
}

// A virtual time in seconds, to the tenth: "94.0s".
std::string Seconds(std::uint64_t milliseconds) {
  return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) + "s";
}

// The options with one value that may be given once; --key and --screenshot-at add one more
// each time, and an option without a value says the same again.
bool GivenOnce(const std::string& option) {
  static constexpr std::string_view kOnce[] = {"--graphics",   "--speed",      "--stop-at",    "--start-at",
                                               "--record",     "--from",       "--to",         "--fps",
                                               "--idle-limit", "--call-limit", "--stall-limit"};
  return std::find(std::begin(kOnce), std::end(kOnce), option) != std::end(kOnce);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A key's name in any case ("enter", "ESC", "f2"); a single character as it is.
bool ParseKey(const std::string& name, ScheduledKey& key) {
  struct Named {
    const char* name;
    std::uint16_t keystroke;
  };
  static const Named kNamed[] = {
      {"Enter", machine::kKeyEnter},   {"Esc", machine::kKeyEscape},        {"Backspace", machine::kKeyBackspace},
      {"Tab", machine::kKeyTab},       {"Space", machine::kKeySpace},       {"Up", machine::kKeyUp},
      {"Down", machine::kKeyDown},     {"Left", machine::kKeyLeft},         {"Right", machine::kKeyRight},
      {"PageUp", machine::kKeyPageUp}, {"PageDown", machine::kKeyPageDown}, {"Home", machine::kKeyHome},
      {"End", machine::kKeyEnd},
  };
  if (name.size() > 1 && SameName(name, "Break")) {
    key.is_break = true;
    return true;
  }
  if (name.size() > 1 && SameName(name, "Pause")) {
    key.is_pause = true;
    return true;
  }
  for (const Named& named : kNamed) {
    if (name.size() > 1 && SameName(name, named.name)) {
      key.keystroke = named.keystroke;
      return true;
    }
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, problem] = std::from_chars(name.data() + 1, end, number);
    if (problem == std::errc() && stop == end) key.keystroke = machine::FunctionKeystroke(number);
    return key.keystroke != 0;
  }
  if (name.size() == 1) {
    key.keystroke = machine::KeystrokeForCharacter(static_cast<std::uint8_t>(name[0]));
    return key.keystroke != 0;
  }
  return false;
}

}  // namespace

machine::HostKey HostKeyOf(const ScheduledKey& key) {
  return {machine::Milliseconds(key.at_ms), key.keystroke, key.is_break, key.is_pause};
}

void PressScheduledKeys(const std::vector<ScheduledKey>& keys, machine::KeyController& controller) {
  for (const ScheduledKey& key : keys) controller.Press(HostKeyOf(key));
}

bool ParseLauncherOptions(int argc, const char* const* argv, LauncherOptions& options, std::string& error) {
  bool headless = false;
  bool window = false;
  bool as_text = false;
  bool limits_given = false;
  std::set<std::string> given;  // the options of GivenOnce that came
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option.empty() || option[0] != '-') {
      error = "unexpected argument '" + option + "'";
      return false;
    }
    // --option=VALUE as well as --option VALUE.
    std::optional<std::string> attached;
    if (const std::size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      attached = option.substr(equals + 1);
      option.resize(equals);
    }
    auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        attached.reset();
        return true;
      }
      if (i + 1 >= argc) {
        error = "option '" + option + "' needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (GivenOnce(option) && !given.insert(option).second) {
      error = option + " is given twice: say it once";
      return false;
    }
    std::string text;
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--window") {
      window = true;
    } else if (option == "--headless") {
      headless = true;
    } else if (option == "--text") {
      as_text = true;
    } else if (option == "--mute") {
      options.mute = true;
    } else if (option == "--reduce-motion") {
      options.reduce_motion = true;
    } else if (option == "--graphics") {
      if (!value(text)) return false;
      static constexpr struct {
        const char* name;
        GraphicsMode mode;
      } kModes[] = {{"auto", GraphicsMode::kAuto},
                    {"cells", GraphicsMode::kCells},
                    {"kitty", GraphicsMode::kKitty},
                    {"sixel", GraphicsMode::kSixel},
                    {"iterm2", GraphicsMode::kIterm2}};
      bool known = false;
      for (const auto& mode : kModes) {
        if (text == mode.name) {
          options.graphics = mode.mode;
          known = true;
        }
      }
      if (!known) {
        error = "--graphics wants auto, cells, kitty, sixel or iterm2, not '" + text + "'";
        return false;
      }
    } else if (option == "--speed") {
      if (!value(text)) return false;
      char* end = nullptr;
      options.speed = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(options.speed >= 0.01 && options.speed <= 1000)) {
        error = "--speed wants a number from 0.01 to 1000, not '" + text + "'";
        return false;
      }
      options.speed_given = true;
    } else if (option == "--key") {
      if (!value(text)) return false;
      const std::size_t equals = text.find('=');
      ScheduledKey key;
      if (equals != std::string::npos && !ParseVirtualTime(text.substr(0, equals), key.at_ms) &&
          HasTheFormOfATime(text.substr(0, equals))) {
        error = "--key '" + text + "':\nits time is later than the virtual clock goes (" + LatestVirtualTime() + ")";
        return false;
      }
      if (equals == std::string::npos || !ParseVirtualTime(text.substr(0, equals), key.at_ms) ||
          !ParseKey(text.substr(equals + 1), key)) {
        error = "--key '" + text +
                "' is not TIME=KEY such as 16s=x or 20.5s=Enter\n(KEY a character, a key name or F1-F12)";
        return false;
      }
      options.keys.push_back(key);
    } else if (option == "--screenshot-at") {
      // Two values: a FILE that looks like the next option is taken as missing.
      Screenshot shot;
      const bool has_time = attached || i + 1 < argc;
      if (has_time) value(text);
      const bool has_file = i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0;
      if (!has_time || !has_file) {
        error = "--screenshot-at needs TIME and FILE, as in --screenshot-at 5s a.png";
        return false;
      }
      if (!ParseVirtualTime(text, shot.at_ms)) {
        error = TimeError(option, "17.5s", text);
        return false;
      }
      shot.path = argv[++i];
      if (shot.path.empty()) {
        error = "--screenshot-at needs a FILE name, as in --screenshot-at 5s a.png";
        return false;
      }
      if (!IsPngPath(shot.path)) {
        error = "--screenshot-at writes a PNG: '" + shot.path + "' does not end in .png";
        return false;
      }
      options.screenshots.push_back(shot);
    } else if (option == "--stop-at") {
      if (!value(text)) return false;
      if (!ParseVirtualTime(text, options.stop_at_ms)) {
        error = TimeError(option, "60s", text);
        return false;
      }
      if (options.stop_at_ms == 0) {
        error = "--stop-at " + text + " would end the run before its first frame:\ngive a later TIME";
        return false;
      }
    } else if (option == "--start-at") {
      if (!value(text)) return false;
      if (!ParseVirtualTime(text, options.start_at_ms)) {
        error = TimeError(option, "40s", text);
        return false;
      }
    } else if (option == "--demo") {
      options.demo = true;
    } else if (option == "--record") {
      if (!value(options.record_path)) return false;
      if (options.record_path.empty()) {
        error = "--record needs a FILE name, as in --record show.cast";
        return false;
      }
      if (!FormatOfPath(options.record_path)) {
        error = "--record '" + options.record_path + "': the name must end in " + kRecordingExtensions;
        return false;
      }
    } else if (option == "--from" || option == "--to") {
      if (!value(text)) return false;
      if (!ParseVirtualTime(text, option == "--from" ? options.record_from_ms : options.record_to_ms)) {
        error = TimeError(option, "17s", text);
        return false;
      }
      if (option == "--to" && options.record_to_ms == 0) {
        error = "--to " + text + " would end the recording before its first frame:\ngive a later TIME";
        return false;
      }
    } else if (option == "--kiosk") {
      options.kiosk = true;
    } else if (option == "--idle-limit" || option == "--call-limit" || option == "--stall-limit") {
      if (!value(text)) return false;
      std::uint64_t& limit = option == "--idle-limit"   ? options.idle_limit_ms
                             : option == "--call-limit" ? options.call_limit_ms
                                                        : options.stall_limit_ms;
      if (!ParseDuration(text, limit) || (option == "--stall-limit" && limit == 0)) {
        error = option + " '" + text + "' is not a time such as 90s, 10m or 1h" +
                (option == "--stall-limit" ? " (above 0)" : " (or 0 for none)");
        return false;
      }
      limits_given = true;
    } else if (option == "--fps") {
      if (!value(text)) return false;
      char* end = nullptr;
      options.record_fps = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(options.record_fps >= 1 && options.record_fps <= 1000)) {
        error = "--fps wants a number from 1 to 1000, not '" + text + "'";
        return false;
      }
    } else {
      error = "unknown option '" + option + "'";
      return false;
    }
    if (attached) {
      error = "option '" + option + "' takes no value";
      return false;
    }
  }
  if (options.demo) {
    for (const DemoKey& demo_key : DemoKeys()) {
      ScheduledKey key;
      key.at_ms = demo_key.at_ms;
      key.keystroke = machine::KeystrokeForCharacter(static_cast<std::uint8_t>(demo_key.character));
      options.keys.push_back(key);
    }
  }
  if (options.keys.size() > machine::KeyController::kCapacity) {
    // The keys wait in the keyboard controller's queue from the start: no more fit.
    error = "at most " + std::to_string(machine::KeyController::kCapacity) + " keys (--key and --demo), not " +
            std::to_string(options.keys.size());
    return false;
  }
  const bool recording = !options.record_path.empty();
  if (!recording && (given.contains("--from") || given.contains("--to") || given.contains("--fps"))) {
    error = "--from, --to and --fps need --record";
    return false;
  }
  if (recording && options.record_to_ms && options.record_to_ms <= options.record_from_ms) {
    error = "--to must come after --from";
    return false;
  }
  if (recording && options.stop_at_ms && options.stop_at_ms <= options.record_from_ms) {
    error = "--stop-at ends the run before --from: nothing would be recorded";
    return false;
  }
  // The demonstration alone ends at its last key: a recording from after that would hold only
  // the last screen. (Keys of a run's own may take it elsewhere; its end is not known then.)
  if (recording && options.demo && options.keys.size() == DemoKeys().size() &&
      options.record_from_ms >= DemoLastKeyMs()) {
    error = "--from " + Seconds(options.record_from_ms) + " is after the demonstration has ended (at " +
            Seconds(DemoLastKeyMs()) + "):\nnothing would be recorded";
    return false;
  }
  if (options.start_at_ms && (recording || !options.screenshots.empty())) {
    error = "--start-at is for watching: a recording starts at --from,\na screenshot at the TIME of --screenshot-at";
    return false;
  }
  if (window && (headless || !options.screenshots.empty() || recording)) {
    error = "--window goes with none of --headless, --screenshot-at and --record";
    return false;
  }
  if (as_text && (window || headless || options.kiosk || !options.screenshots.empty() || recording)) {
    error = "--text goes with none of --window, --headless, --kiosk,\n--screenshot-at and --record";
    return false;
  }
  if (options.kiosk && (window || headless || !options.screenshots.empty() || recording)) {
    error =
        "--kiosk plays in the caller's terminal: it goes with none of --window, --headless,\n"
        "--screenshot-at and --record";
    return false;
  }
  if (limits_given && !options.kiosk) {
    error = "--idle-limit, --call-limit and --stall-limit need --kiosk";
    return false;
  }
  options.file_hotkeys = !options.kiosk;
  options.host_controls = !options.kiosk;
  if (window) options.display = Display::kWindow;
  if (as_text) options.display = Display::kText;
  if (headless || !options.screenshots.empty() || recording) options.display = Display::kHeadless;
  std::stable_sort(options.screenshots.begin(), options.screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.at_ms < b.at_ms; });
  return true;
}

}  // namespace platform::host::run
