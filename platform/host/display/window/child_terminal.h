#pragma once

// A child program of the DOS layer while the window is the display: it runs on an 80x25
// pseudo-terminal whose screen the window draws in the text mode, and the window's keys are
// typed into it, as a DOS child takes the card's screen and the keyboard. Run belongs to the
// program thread (it waits for the child, as EXEC does); the rest to the window's thread.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/host/child/child_runner.h"
#include "platform/host/display/window/child_screen.h"
#include "platform/machine/frame.h"

namespace platform::host::display::window {

class ChildTerminal final : public child::ChildRunner {
 public:
  // What the child is told its terminal is (libvterm answers as an xterm does).
  static constexpr const char* kTerminalType = "xterm-256color";

  // `screen_changed` is called on the program thread when the child has written to its screen
  // and when it has ended, so that a window asleep until there is something to draw wakes.
  explicit ChildTerminal(std::function<void()> screen_changed = {});
  ~ChildTerminal() override;
  ChildTerminal(const ChildTerminal&) = delete;
  ChildTerminal& operator=(const ChildTerminal&) = delete;

  // Program thread: runs `path` with `arguments` and `environment` (TERM set to kTerminalType,
  // COLUMNS, LINES and COLORTERM left out) and waits for it. False if it did not start: then
  // the window shows why until Enter (or the hang-up), as the command interpreter would.
  bool Run(const char* path, char* const* arguments, char* const* environment) override;

  // --- Window thread ------------------------------------------------------------------------
  // A child runs: its screen is the one to show, the keys are its.
  bool active() const { return active_.load(std::memory_order_acquire); }
  // As ChildScreen's; the bytes go to the child at once.
  bool TypeKey(SDL_Keycode key, std::uint16_t modifiers);
  void TypeText(const char* utf8, bool with_alt = false);
  // Draws the child's screen into `frame` (see ChildScreen::Draw) when it changed since
  // `generation`, which is then brought up to date. False, with `frame` untouched, otherwise
  // and when no child runs.
  bool DrawIfChanged(std::uint64_t& generation, machine::Frame& frame);
  // The child's bell rings in the running child so far.
  std::uint32_t bells();
  // Hangs the child's terminal up (the window goes away): Run returns once the child has gone,
  // and starts no child after.
  void HangUp();

 private:
  void Wake();
  // Program thread: `message` on the child's screen until Enter is typed or the hang-up.
  void ShowUntilEnter(const std::string& message);

  std::function<void()> screen_changed_;
  std::mutex mutex_;  // guards screen_
  std::unique_ptr<ChildScreen> screen_;
  std::atomic<bool> active_{false};
  std::atomic<bool> hang_up_{false};
  int wake_[2] = {-1, -1};  // a pipe: the window's thread wakes the program thread's poll
};

}  // namespace platform::host::display::window
