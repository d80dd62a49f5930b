#include "platform/host/display/terminal/held_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace platform::host::display::terminal {
namespace {

// A pipe of one page whose write end does not block, standing in for a terminal that has
// stopped reading once it is full.
class SmallPipe {
 public:
  SmallPipe() {
    EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    capacity_ = fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    EXPECT_GT(capacity_, 0);
  }
  ~SmallPipe() {
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  int in() const { return fds_[1]; }
  std::size_t capacity() const { return static_cast<std::size_t>(capacity_); }
  void Fill(std::size_t bytes) {
    EXPECT_EQ(write(fds_[1], std::string(bytes, '.').data(), bytes), static_cast<ssize_t>(bytes));
  }
  std::string ReadAll() {
    std::string bytes;
    char buffer[1024];
    ssize_t count;
    while ((count = read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
  }
  void CloseReader() {
    close(fds_[0]);
    fds_[0] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  int capacity_ = 0;
};

TEST(HeldOutputTest, WhatTheDescriptorTakesIsWrittenAndNothingHeld) {
  SmallPipe pipe;
  HeldOutput output;
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "frame"), HeldOutput::Result::kWritten);
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(pipe.ReadAll(), "frame");
}

// A frame cut where the terminal stopped taking it: its rest is held, later frames go after it
// even once there is room again, and what reaches the terminal is every byte in order.
TEST(HeldOutputTest, TheRestOfACutFrameComesBeforeAnyLaterFrame) {
  SmallPipe pipe;
  HeldOutput output;
  pipe.Fill(pipe.capacity() - 4);
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "first frame"), HeldOutput::Result::kHeld);
  EXPECT_FALSE(output.empty());
  std::string reached = pipe.ReadAll();
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "second"), HeldOutput::Result::kHeld);
  EXPECT_EQ(pipe.ReadAll(), "");  // nothing of the second before the first's rest
  std::size_t written = 0;
  EXPECT_EQ(output.WriteHeld(pipe.in(), written), HeldOutput::Result::kWritten);
  EXPECT_TRUE(output.empty());
  reached += pipe.ReadAll();
  EXPECT_EQ(reached, std::string(pipe.capacity() - 4, '.') + "first frame" + "second");
  // Nothing held any more: the next frame is written at once again.
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "third"), HeldOutput::Result::kWritten);
  EXPECT_EQ(pipe.ReadAll(), "third");
}

// A frame larger than what the terminal buffers: what it takes goes, the rest is written as it
// takes more, and `written` counts what went.
TEST(HeldOutputTest, HeldBytesGoOutAsFarAsTheDescriptorTakesThem) {
  SmallPipe pipe;
  HeldOutput output;
  const std::string frame(pipe.capacity() + 1000, 'x');
  EXPECT_EQ(output.WriteOrHold(pipe.in(), frame), HeldOutput::Result::kHeld);
  std::size_t written = 1;
  EXPECT_EQ(output.WriteHeld(pipe.in(), written), HeldOutput::Result::kHeld);  // still full
  EXPECT_EQ(written, 0u);
  std::string reached = pipe.ReadAll();
  EXPECT_EQ(output.WriteHeld(pipe.in(), written), HeldOutput::Result::kWritten);
  EXPECT_EQ(written, frame.size() - reached.size());
  reached += pipe.ReadAll();
  EXPECT_EQ(reached, frame);
}

// One thread draws and never waits, another waits for the descriptor and writes what is held:
// every frame arrives whole and in order.
TEST(HeldOutputTest, AWriterAndAWaiterOnTwoThreadsKeepTheOrder) {
  SmallPipe pipe;
  HeldOutput output;
  constexpr int kFrames = 2000;
  const auto frame = [](int n) {
    return "<" + std::to_string(n) + std::string(static_cast<std::size_t>(n % 97), '.') + ">";
  };
  std::string expected;
  for (int n = 0; n < kFrames; ++n) expected += frame(n);
  std::atomic<bool> drawn{false};
  std::string reached;
  std::thread waiter([&] {
    for (;;) {
      const bool last = drawn.load();
      std::size_t written = 0;
      output.WriteHeld(pipe.in(), written);
      reached += pipe.ReadAll();
      if (last && output.empty()) return;
    }
  });
  for (int n = 0; n < kFrames; ++n) EXPECT_NE(output.WriteOrHold(pipe.in(), frame(n)), HeldOutput::Result::kFailed);
  drawn = true;
  waiter.join();
  reached += pipe.ReadAll();
  EXPECT_EQ(reached, expected);
}

TEST(HeldOutputTest, GivenUpBytesAreDroppedAndNoneAreTakenAfter) {
  SmallPipe pipe;
  HeldOutput output;
  pipe.Fill(pipe.capacity());
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "frame"), HeldOutput::Result::kHeld);
  output.GiveUp();
  EXPECT_TRUE(output.empty());
  pipe.ReadAll();
  std::size_t written = 0;
  EXPECT_EQ(output.WriteHeld(pipe.in(), written), HeldOutput::Result::kFailed);
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "next"), HeldOutput::Result::kFailed);
  EXPECT_EQ(pipe.ReadAll(), "");
}

TEST(HeldOutputTest, ADescriptorThatFailsHoldsNothing) {
  std::signal(SIGPIPE, SIG_IGN);
  SmallPipe pipe;
  pipe.CloseReader();
  HeldOutput output;
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "frame"), HeldOutput::Result::kFailed);
  EXPECT_TRUE(output.empty());
}

}  // namespace
}  // namespace platform::host::display::terminal
