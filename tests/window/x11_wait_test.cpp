// The window's sleep on X11 (run on an Xvfb display by x11_wait_under_xvfb.sh): a wake from
// another thread ends it, a wake before it makes it return at once, and an event the X server
// sends the window ends it too; elsewhere it is not used.

#include "platform/host/display/window/x11_wait.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Xlib's macros (None, Bool, Status) last: they clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::host::display::window {
namespace {

using std::chrono::steady_clock;

// Long enough that a sleep that ends before it was ended by what the test did, not by the time.
constexpr int kLongMilliseconds = 20'000;

class X11WaitTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("x11 wait", 0, 0, 64, 48, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(wait_.Open(window_));
    // What the window's creation sent it is taken first, as the back end's loop does.
    for (int i = 0; i < 20; ++i) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      wait_.Sleep(20);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  void TearDown() override {
    wait_.Close();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Milliseconds a Sleep without its own end lasted; `x_readable` what it said of the connection.
  long SleepMilliseconds(bool* x_readable = nullptr) {
    const auto start = steady_clock::now();
    const bool readable = wait_.Sleep(kLongMilliseconds);
    if (x_readable) *x_readable = readable;
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
  }

  SDL_Window* window_ = nullptr;
  X11Wait wait_;
};

TEST_F(X11WaitTest, AWakeFromAnotherThreadEndsTheSleep) {
  std::thread waker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wait_.Wake();
  });
  bool x_readable = true;
  EXPECT_LT(SleepMilliseconds(&x_readable), kLongMilliseconds);
  EXPECT_FALSE(x_readable) << "a wake alone leaves SDL nothing to read";
  waker.join();
}

TEST_F(X11WaitTest, AWakeBeforeTheSleepEndsItAtOnceAndOnlyIt) {
  wait_.Wake();
  wait_.Wake();  // the wakes of one frame and the next, both before the window looked
  EXPECT_LT(SleepMilliseconds(), kLongMilliseconds);
  const auto start = steady_clock::now();
  wait_.Sleep(300);
  EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(300)) << "both wakes are taken by the first sleep";
}

TEST_F(X11WaitTest, AnEventTheXServerSendsTheWindowEndsTheSleep) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
  const Window target = info.info.x11.window;
  // Another client: the sleep watches SDL's connection, not this one.
  std::thread sender([target] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.format = 32;
    message.xclient.message_type = XInternAtom(other, "NOCARRIER_TEST", False);
    XSendEvent(other, target, False, NoEventMask, &message);
    XCloseDisplay(other);
  });
  bool x_readable = false;
  EXPECT_LT(SleepMilliseconds(&x_readable), kLongMilliseconds);
  EXPECT_TRUE(x_readable) << "the event is SDL's to read";
  sender.join();
}

TEST(X11WaitElsewhere, IsNotUsedOffX11) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("x11 wait", 0, 0, 64, 48, 0);
  ASSERT_NE(window, nullptr);
  X11Wait wait;
  EXPECT_FALSE(wait.Open(window));
  EXPECT_FALSE(wait.open());
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
}  // namespace platform::host::display::window
