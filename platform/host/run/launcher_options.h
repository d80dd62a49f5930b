#pragma once

// The command line of nocarrier. The presentation itself reads no command line: these options
// choose only how the emulated PC is shown and paced.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/run/graphics_mode.h"
#include "platform/machine/clock.h"
#include "platform/machine/key_controller.h"

namespace platform::host::run {

// The latest virtual time an option may name: half of what the clock holds (about 10,000
// years), so that no time reached from it wraps around.
inline constexpr std::uint64_t kLatestVirtualTimeMs = ~machine::Dots{0} / 2 / machine::kDotsPerMillisecond;

enum class Display { kTerminal, kWindow, kHeadless, kText };

struct ScheduledKey {
  std::uint64_t at_ms = 0;  // virtual time
  std::uint16_t keystroke = 0;
  bool is_break = false;
  bool is_pause = false;
};

// The key as the machine's keyboard controller holds it, due at its time.
machine::HostKey HostKeyOf(const ScheduledKey& key);
// Into the machine's keyboard controller.
void PressScheduledKeys(const std::vector<ScheduledKey>& keys, machine::KeyController& controller);

struct Screenshot {
  std::uint64_t at_ms = 0;  // the first frame that begins at or after this virtual time
  std::string path;
};

struct LauncherOptions {
  Display display = Display::kTerminal;
  double speed = 1.0;
  bool speed_given = false;
  bool mute = false;                            // no beeps
  bool reduce_motion = false;                   // fades as cuts, the bar as the still title
  GraphicsMode graphics = GraphicsMode::kAuto;  // how the terminal display draws
  bool help = false;
  bool version = false;
  std::vector<ScheduledKey> keys;
  std::vector<Screenshot> screenshots;  // in time order
  std::uint64_t stop_at_ms = 0;         // 0: run to the program's end
  std::uint64_t start_at_ms = 0;        // shown from this virtual time on
  bool demo = false;                    // press the built-in demonstration's keys
  std::string record_path;              // empty: no recording
  std::uint64_t record_from_ms = 0;
  std::uint64_t record_to_ms = 0;  // 0: to the end of the run
  double record_fps = 0;           // 0: the card's own rate
  // The show for a caller of the board (telnet, ssh): no program run, no suspend, the
  // environment ignored, and the limits of a call (0: none).
  bool kiosk = false;
  std::uint64_t idle_limit_ms = 10 * 60 * 1000;
  std::uint64_t call_limit_ms = 60 * 60 * 1000;
  std::uint64_t stall_limit_ms = 30 * 1000;  // a terminal that takes no output for so long is dropped
  // The host's keys over the show (text/host_control.h) act; none does for a caller.
  bool host_controls = true;
  // Host keys that write files (a screenshot, a recording) may be used; never for a caller.
  bool file_hotkeys = true;
};

// False with `error` set for an unknown option or a bad value.
[[nodiscard]] bool ParseLauncherOptions(int argc, const char* const* argv, LauncherOptions& options,
                                        std::string& error);

// "17.5s", "17500ms" or "17.5" (seconds) as milliseconds, at most kLatestVirtualTimeMs.
[[nodiscard]] bool ParseVirtualTime(const std::string& text, std::uint64_t& milliseconds);
// A span of real time: as ParseVirtualTime, or in minutes ("10m") or hours ("1h").
[[nodiscard]] bool ParseDuration(const std::string& text, std::uint64_t& milliseconds);

extern const char kLauncherUsage[];

}  // namespace platform::host::run
