// A child of the window on its pseudo-terminal: its screen, the keys typed into it, its end.

#include "platform/host/display/window/child_terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace platform::host::display::window {
namespace {

using Clock = std::chrono::steady_clock;

class ChildTerminalTest : public testing::Test {
 protected:
  void TearDown() override {
    terminal_.HangUp();
    if (program_.joinable()) program_.join();
  }

  // Runs the shell script on the program thread, as the DOS layer's EXEC would.
  void Start(const char* script) {
    program_ = std::thread([this, script] {
      const char* arguments[] = {"/bin/sh", "-c", script, nullptr};
      const char* environment[] = {"PATH=/usr/bin:/bin", "TERM=dumb", "COLUMNS=132", "LINES=50", nullptr};
      started_ = terminal_.Run("/bin/sh", const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
      ended_ = true;
    });
  }

  // The text of the screen's rows as the window would draw them, once `wanted` is on it.
  std::string ScreenOnce(const std::string& wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::string text;
    while (Clock::now() < deadline) {
      if (terminal_.DrawIfChanged(generation_, *frame_)) {
        text.clear();
        for (int cell = 0; cell < machine::kTextColumns * machine::kTextRows; ++cell) {
          text += static_cast<char>(frame_->text[static_cast<std::size_t>(2 * cell)]);
          if (cell % machine::kTextColumns == machine::kTextColumns - 1) text += '\n';
        }
        if (text.find(wanted) != std::string::npos) return text;
      }
      usleep(5'000);
    }
    ADD_FAILURE() << "never shown: " << wanted << "\n" << text;
    return text;
  }

  bool EndsWithin(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!ended_ && Clock::now() < deadline) usleep(5'000);
    return ended_;
  }

  ChildTerminal terminal_;
  std::thread program_;
  std::atomic<bool> started_{false}, ended_{false};
  std::uint64_t generation_ = ~std::uint64_t{0};
  std::unique_ptr<machine::Frame> frame_ = std::make_unique<machine::Frame>();
};

TEST_F(ChildTerminalTest, ShowsTheChildsScreenTakesTheWindowsKeysAndReturnsWhenItEnds) {
  Start("printf 'TERM=%s COLUMNS=%s\\n' \"$TERM\" \"${COLUMNS-none}\"; read line; echo \"got $line\"; read line");
  EXPECT_NE(ScreenOnce("TERM=").find("TERM=xterm-256color COLUMNS=none"), std::string::npos);
  EXPECT_TRUE(terminal_.active());
  terminal_.TypeText("hi");
  terminal_.TypeKey(SDLK_RETURN, KMOD_NONE);
  ScreenOnce("got hi");
  EXPECT_FALSE(ended_);
  terminal_.TypeKey(SDLK_RETURN, KMOD_NONE);
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(5)));
  EXPECT_TRUE(started_);
  EXPECT_FALSE(terminal_.active());
  EXPECT_FALSE(terminal_.DrawIfChanged(generation_, *frame_));
}

TEST_F(ChildTerminalTest, AHangUpEndsTheChildAndNoneStartsAfter) {
  Start("echo waiting; exec sleep 30");
  ScreenOnce("waiting");
  terminal_.HangUp();
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(3)));
  EXPECT_TRUE(started_);
  program_.join();
  ended_ = false;
  Start("echo again");
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(3)));
  EXPECT_FALSE(started_);
}

TEST_F(ChildTerminalTest, AProgramThatCannotRunIsShownWithWhyUntilEnter) {
  program_ = std::thread([this] {
    const char* arguments[] = {"/nonexistent/command.com", nullptr};
    const char* environment[] = {nullptr};
    started_ = terminal_.Run(arguments[0], const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    ended_ = true;
  });
  const std::string screen = ScreenOnce("Press Enter");
  EXPECT_NE(screen.find("nocarrier: cannot run /nonexistent/command.com: No such file or directory"), std::string::npos)
      << screen;
  terminal_.TypeText("x");
  EXPECT_FALSE(EndsWithin(std::chrono::milliseconds(200))) << "only Enter goes back";
  terminal_.TypeKey(SDLK_RETURN, KMOD_NONE);
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(3)));
  EXPECT_FALSE(started_);
  EXPECT_FALSE(terminal_.active());
}

TEST_F(ChildTerminalTest, TheMessageOfAProgramThatCannotRunEndsWithTheHangUp) {
  program_ = std::thread([this] {
    const char* arguments[] = {"/nonexistent/command.com", nullptr};
    const char* environment[] = {nullptr};
    started_ = terminal_.Run(arguments[0], const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    ended_ = true;
  });
  ScreenOnce("Press Enter");
  terminal_.HangUp();
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(3)));
  EXPECT_FALSE(started_);
}

}  // namespace
}  // namespace platform::host::display::window
