#include "platform/host/display/terminal/held_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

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
  const std::string rest = output.Take();
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(write(pipe.in(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  reached += pipe.ReadAll();
  EXPECT_EQ(reached, std::string(pipe.capacity() - 4, '.') + "first frame" + "second");
  // Held bytes taken out: the next frame is written at once again.
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "third"), HeldOutput::Result::kWritten);
  EXPECT_EQ(pipe.ReadAll(), "third");
}

TEST(HeldOutputTest, AFullDescriptorHoldsTheWholeFrame) {
  SmallPipe pipe;
  HeldOutput output;
  pipe.Fill(pipe.capacity());
  EXPECT_EQ(output.WriteOrHold(pipe.in(), "frame"), HeldOutput::Result::kHeld);
  EXPECT_EQ(output.Take(), "frame");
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
