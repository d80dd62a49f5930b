#include "platform/host/display/window/child_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/child/pseudo_terminal_child.h"

namespace platform::host::display::window {

namespace {

// The child's environment: ours, with the terminal described as the one it gets.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(char* const* environment) {
    for (char* const* entry = environment; entry && *entry; ++entry) {
      const std::string_view text(*entry);
      const std::string_view name = text.substr(0, text.find('='));
      if (name == "TERM" || name == "COLUMNS" || name == "LINES" || name == "COLORTERM") continue;
      entries_.emplace_back(text);
    }
    entries_.push_back(std::string("TERM=") + ChildTerminal::kTerminalType);
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// The child's output is read on every wake-up; the poll's timeout only bounds how late its end
// is noticed.
constexpr int kPollMilliseconds = 50;

}  // namespace

ChildTerminal::ChildTerminal(std::function<void()> screen_changed) : screen_changed_(std::move(screen_changed)) {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

ChildTerminal::~ChildTerminal() {
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

bool ChildTerminal::Run(const char* path, char* const* arguments, char* const* environment) {
  if (hang_up_.load(std::memory_order_acquire)) return false;  // the window is gone
  const ChildEnvironment child_environment(environment);
  // The screen is there before the child can write or the window type: keys typed from its
  // start on are its.
  {
    const std::lock_guard lock(mutex_);
    screen_ = std::make_unique<ChildScreen>();
  }
  active_.store(true, std::memory_order_release);
  child::PseudoTerminalChild child;
  if (!child.Start(path, arguments, child_environment.get(), machine::kTextRows, machine::kTextColumns)) {
    const int error = errno;
    ShowUntilEnter(std::string("nocarrier: cannot run ") + path + ": " + std::strerror(error) +
                   "\r\nPress Enter to go back.");
    active_.store(false, std::memory_order_release);
    {
      const std::lock_guard lock(mutex_);
      screen_.reset();
    }
    if (screen_changed_) screen_changed_();
    return false;
  }

  std::string to_child;
  char buffer[4096];
  // Reads what waits on the terminal into the screen; false once nobody has it open.
  const auto read_output = [&] {
    bool fed = false;
    for (;;) {
      const ssize_t got = read(child.terminal(), buffer, sizeof buffer);
      if (got > 0) {
        const std::lock_guard lock(mutex_);
        screen_->Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        fed = true;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (fed && screen_changed_) screen_changed_();
      return got < 0 && errno == EAGAIN;
    }
  };
  bool terminal_open = true;
  for (;;) {
    if (hang_up_.load(std::memory_order_acquire)) {
      child.HangUp();
      break;
    }
    pollfd waits[2] = {{wake_[0], POLLIN, 0}, {child.terminal(), POLLIN, 0}};
    if (!to_child.empty()) waits[1].events |= POLLOUT;
    poll(waits, terminal_open ? 2 : 1, kPollMilliseconds);
    char drained[64];
    while (read(wake_[0], drained, sizeof drained) > 0) {
    }
    if (terminal_open) terminal_open = read_output();
    {
      const std::lock_guard lock(mutex_);
      to_child += screen_->TakeInput();
    }
    if (terminal_open && !to_child.empty()) {
      const ssize_t written = write(child.terminal(), to_child.data(), to_child.size());
      if (written > 0) to_child.erase(0, static_cast<std::size_t>(written));
    }
    if (child.Ended()) break;
  }
  child.Wait();
  active_.store(false, std::memory_order_release);
  {
    const std::lock_guard lock(mutex_);
    screen_.reset();
  }
  if (screen_changed_) screen_changed_();
  return true;
}

void ChildTerminal::ShowUntilEnter(const std::string& message) {
  {
    const std::lock_guard lock(mutex_);
    screen_->Feed(message);
  }
  if (screen_changed_) screen_changed_();
  while (!hang_up_.load(std::memory_order_acquire)) {
    {
      const std::lock_guard lock(mutex_);
      if (screen_->TakeInput().find('\r') != std::string::npos) return;
    }
    pollfd wait = {wake_[0], POLLIN, 0};
    poll(&wait, 1, kPollMilliseconds);
    char drained[64];
    while (read(wake_[0], drained, sizeof drained) > 0) {
    }
  }
}

bool ChildTerminal::TypeKey(SDL_Keycode key, std::uint16_t modifiers) {
  bool typed = false;
  {
    const std::lock_guard lock(mutex_);
    if (screen_) typed = screen_->TypeKey(key, modifiers);
  }
  if (typed) Wake();
  return typed;
}

void ChildTerminal::TypeText(const char* utf8, bool with_alt) {
  {
    const std::lock_guard lock(mutex_);
    if (!screen_) return;
    screen_->TypeText(utf8, with_alt);
  }
  Wake();
}

bool ChildTerminal::DrawIfChanged(std::uint64_t& generation, machine::Frame& frame) {
  const std::lock_guard lock(mutex_);
  if (!screen_ || screen_->generation() == generation) return false;
  screen_->Draw(frame);
  generation = screen_->generation();
  return true;
}

std::uint32_t ChildTerminal::bells() {
  const std::lock_guard lock(mutex_);
  return screen_ ? screen_->bells() : 0;
}

void ChildTerminal::HangUp() {
  hang_up_.store(true, std::memory_order_release);
  Wake();
}

void ChildTerminal::Wake() {
  // A full pipe wakes the poll as well: a byte that does not fit is not missed.
  const char byte = 1;
  if (wake_[1] >= 0 && write(wake_[1], &byte, 1) < 0) return;
}

}  // namespace platform::host::display::window
