// The window's event handling on SDL's display-less video driver ("dummy") and its disk audio
// driver: key events become keystrokes, a second break halts, closing halts the program, the
// last screen is held until a key, beeps reach the speaker, a child on the window's terminal
// gets the keys; the window's pixels show the frames, after a resize too. The window sees only a host port: its own key
// controller, halt line and program end.

#include "platform/host/display/window/window_back_end.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/display/window/window_picture.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/machine/host_port.h"
#include "tests/window/prompt_frame.h"

namespace platform::host::display::window {
namespace {

class WindowBackEndTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio_file_.c_str(), 1);
    std::remove(audio_file_.c_str());
    back_end_ = MakeWindowBackEnd();
    ASSERT_TRUE(back_end_->Open());
  }
  void TearDown() override {
    back_end_->Close();
    std::remove(audio_file_.c_str());
  }

  // Samples other than silence that the speaker has sounded so far.
  std::size_t SoundSamples() const {
    std::ifstream in(audio_file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t sound = 0;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) sound += bytes[at] != 0 || bytes[at + 1] != 0;
    return sound;
  }

  // The program thread's end, as the launcher makes it: a back end asleep learns of it.
  void EndProgram() {
    ended_.Signal();
    frames_.WakeReader();
  }

  // Runs the back end over the events pushed so far, the program having ended already.
  void RunOverPushedEvents() {
    ended_.Signal();
    back_end_->Run(port_);
  }

  static void PushKeyDown(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }
  static void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
  }

  // Keystrokes waiting for the machine; 0 stands for a break.
  std::vector<std::uint16_t> KeysPressed() {
    std::vector<std::uint16_t> keys;
    machine::HostKey key;
    while (keys_.TakeDue(~machine::Dots{0}, key)) keys.push_back(key.is_break ? 0 : key.keystroke);
    return keys;
  }

  machine::LatestFrameSlot frames_;
  machine::KeyController keys_;
  machine::HaltRequest halt_;
  machine::ProgramEnd ended_;
  machine::HostPort port_{frames_, keys_, halt_, nullptr, ended_};
  std::unique_ptr<BackEnd> back_end_;
  // One file per process: ctest runs each test in a process of its own, several at once.
  const std::string audio_file_ = testing::TempDir() + "window_back_end_test." + std::to_string(getpid()) + ".raw";
};

TEST_F(WindowBackEndTest, KeyEventsBecomeKeystrokesInOrder) {
  PushText("1");
  PushKeyDown(SDLK_RETURN);
  PushKeyDown(SDLK_c, KMOD_LCTRL);
  PushKeyDown(SDLK_F1);
  PushKeyDown(SDLK_RETURN, KMOD_LALT);  // full screen, no keystroke
  RunOverPushedEvents();
  EXPECT_EQ(KeysPressed(), (std::vector<std::uint16_t>{0x0231, 0x1C0D, 0, 0x3B00}));
  EXPECT_EQ(halt_.code(), machine::HaltRequest::kNone) << "one break is the PC's";
}

TEST_F(WindowBackEndTest, ASecondBreakWhileTheFirstIsPendingHaltsAtOnce) {
  PushKeyDown(SDLK_c, KMOD_LCTRL);
  PushText("5");
  PushKeyDown(SDLK_PAUSE, KMOD_LCTRL);
  RunOverPushedEvents();
  EXPECT_EQ(KeysPressed(), (std::vector<std::uint16_t>{0, 0x0635})) << "the second break is no key";
  EXPECT_EQ(halt_.code(), 255);
}

TEST_F(WindowBackEndTest, TheLastScreenStaysUntilAKeyButNotAModifierAlone) {
  std::atomic<bool> key_pushed{false};
  std::thread user([&] {
    usleep(100'000);
    PushKeyDown(SDLK_LSHIFT);
    usleep(200'000);
    key_pushed = true;
    PushKeyDown(SDLK_x);
  });
  back_end_->HoldLastScreen(port_);
  EXPECT_TRUE(key_pushed) << "held only until Shift, or not at all";
  user.join();
  EXPECT_TRUE(KeysPressed().empty()) << "the key that ends the hold is the window's";
}

// Each way of ending the hold ends it: the window's close, and a halt asked for from outside (a
// signal). A watchdog ends a hold that did not end the way asked for, the other way, so that the
// test says which failed instead of hanging.
TEST_F(WindowBackEndTest, TheHoldEndsWhenTheWindowClosesOrAHaltIsAskedFor) {
  const auto push_quit = [] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  const auto hold_needed_the_watchdog = [&](const std::function<void()>& end_the_other_way) {
    std::atomic<bool> returned{false}, fired{false};
    std::thread watchdog([&] {
      for (int waited_ms = 0; !returned && waited_ms < 10'000; waited_ms += 10) usleep(10'000);
      if (!returned) {
        fired = true;
        end_the_other_way();
      }
    });
    back_end_->HoldLastScreen(port_);
    returned = true;
    watchdog.join();
    return fired.load();
  };

  push_quit();
  EXPECT_FALSE(hold_needed_the_watchdog([&] { port_.RequestHalt(255); })) << "the window's close did not end it";
  port_.RequestHalt(255);  // a signal from the terminal
  EXPECT_FALSE(hold_needed_the_watchdog(push_quit)) << "the halt did not end it";
}

TEST_F(WindowBackEndTest, ABeepCountedInAFrameSoundsTheSpeakerUnlessMuted) {
  auto frame = std::make_unique<machine::Frame>();
  frame->beep_count = 1;
  frames_.OnFrame(*frame);
  RunOverPushedEvents();
  for (int waited_ms = 0; SoundSamples() == 0 && waited_ms < 5'000; waited_ms += 50) usleep(50'000);
  EXPECT_GT(SoundSamples(), 0u);

  back_end_->Close();
  std::remove(audio_file_.c_str());
  back_end_ = MakeWindowBackEnd(/*sound=*/false);
  ASSERT_TRUE(back_end_->Open());
  frame->beep_count = 2;
  frames_.OnFrame(*frame);
  RunOverPushedEvents();
  usleep(300'000);
  EXPECT_EQ(SoundSamples(), 0u) << "--mute";
}

// The nocarrier window's pixels (SDL's window surface, which the dummy driver keeps in memory).
SDL_Surface* WindowPixels() {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && std::string(SDL_GetWindowTitle(window)) == "nocarrier") return SDL_GetWindowSurface(window);
  }
  return nullptr;
}

// The first pixel where the window does not show `frame` as a whole redraw would, or "".
std::string DifferenceFromWholeRedraw(const machine::Frame& frame) {
  SDL_Surface* surface = WindowPixels();
  if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return "no window surface in RGB888";
  auto picture = std::make_unique<WindowPicture>();
  picture->Draw(frame);
  std::vector<std::uint8_t> want(static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h));
  picture->ScaleAll(WindowLayout(surface->w, surface->h), {want.data(), surface->pitch, surface->w, surface->h});
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch) + static_cast<std::size_t>(x) * 4;
      if (std::memcmp(static_cast<const std::uint8_t*>(surface->pixels) + at, want.data() + at, 3) != 0) {
        return std::to_string(surface->w) + "x" + std::to_string(surface->h) + " window differs at " +
               std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

// The prompt frame with a letter typed at the top, one in the middle and one at the bottom:
// changed rows in bands of their own.
std::unique_ptr<machine::Frame> TypedFarApart() {
  auto frame = PromptFrame();
  for (const int row : {0, 12, machine::kTextRows - 1}) {
    frame->text[static_cast<std::size_t>(machine::TextCell(5, row) * 2)] = 'x';
  }
  return frame;
}

TEST_F(WindowBackEndTest, TheWindowShowsEachFrameAfterABlinkAndAResizeToo) {
  auto prompt = PromptFrame();
  frames_.OnFrame(*prompt);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*prompt), "") << "the first frame";

  auto blink_off = PromptFrame();
  blink_off->cursor_blink_on = false;
  frames_.OnFrame(*blink_off);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*blink_off), "") << "the cursor's blink";

  // Full screen on a 4:3 display: SDL's window surface is made anew, bars beside the picture.
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 1024, 768);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*blink_off), "") << "after the resize";
  frames_.OnFrame(*prompt);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*prompt), "") << "a blink in the resized window";
  auto typed = TypedFarApart();
  frames_.OnFrame(*typed);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*typed), "") << "rows far apart in the resized window";

  // Back at the picture's own size, where frames are drawn into the window's pixels.
  SDL_SetWindowSize(window, kPictureWidth, kPictureHeight);
  frames_.OnFrame(*blink_off);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*blink_off), "") << "back at the first size";
  frames_.OnFrame(*prompt);
  RunOverPushedEvents();
  frames_.OnFrame(*typed);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*typed), "") << "rows far apart at the first size";
  frames_.OnFrame(*prompt);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&exposed);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*prompt), "") << "exposed after a blink";
  SDL_SetWindowSize(window, 1000, 700);
  RunOverPushedEvents();
  EXPECT_EQ(DifferenceFromWholeRedraw(*prompt), "") << "resized once more, nothing drawn between";
}

TEST_F(WindowBackEndTest, ClosingTheWindowHaltsTheProgramWithExitCode255) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  PushText("2");  // after the close: not passed on
  RunOverPushedEvents();
  EXPECT_TRUE(KeysPressed().empty());
  EXPECT_EQ(halt_.code(), 255) << "the program was not halted with the break's exit code";
}

TEST_F(WindowBackEndTest, KeysTypedWhileAChildRunsAreNotPassedOn) {
  back_end_->HandDisplayToChild();
  PushText("3");
  PushKeyDown(SDLK_ESCAPE);
  RunOverPushedEvents();
  EXPECT_TRUE(KeysPressed().empty());

  back_end_->TakeDisplayBack();
  PushText("4");
  RunOverPushedEvents();
  EXPECT_EQ(KeysPressed(), (std::vector<std::uint16_t>{0x0534}));
}

TEST_F(WindowBackEndTest, AChildOnTheWindowsTerminalGetsTheKeysTypedInTheWindow) {
  const std::string ready = testing::TempDir() + "window_child_ready." + std::to_string(getpid());
  const std::string typed = testing::TempDir() + "window_child_typed." + std::to_string(getpid());
  std::remove(ready.c_str());
  std::remove(typed.c_str());
  const std::string script = "touch '" + ready + "'; read line; echo \"$line\" > '" + typed + "'";
  std::atomic<bool> started{false};
  // The program thread: the DOS layer's hand-over and EXEC.
  std::thread program([&] {
    back_end_->HandDisplayToChild();
    const char* arguments[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    const char* environment[] = {"PATH=/usr/bin:/bin", nullptr};
    started = back_end_->OwnChildRunner()->Run("/bin/sh", const_cast<char* const*>(arguments),
                                               const_cast<char* const*>(environment));
    back_end_->TakeDisplayBack();
    EndProgram();
  });
  for (int waited_ms = 0; access(ready.c_str(), F_OK) != 0 && waited_ms < 5'000; waited_ms += 10) usleep(10'000);
  PushText("hi");
  PushKeyDown(SDLK_u, KMOD_LALT);  // SDL's text of Alt+u is "u"; the child gets Meta-u
  PushText("u");
  PushText("!");
  PushKeyDown(SDLK_RETURN);
  back_end_->Run(port_);  // until the child has ended and the program after it
  program.join();
  EXPECT_TRUE(started);
  std::ifstream in(typed);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "hi\x1bu!");
  EXPECT_TRUE(KeysPressed().empty());
  std::remove(ready.c_str());
  std::remove(typed.c_str());
}

TEST_F(WindowBackEndTest, TheBellOfAChildOnTheWindowsTerminalSoundsTheSpeaker) {
  std::thread program([&] {
    back_end_->HandDisplayToChild();
    // The bell, then a pause so that the window sees the screen with it before the child ends.
    const char* arguments[] = {"/bin/sh", "-c", "printf 'ding\\a'; sleep 0.3", nullptr};
    const char* environment[] = {"PATH=/usr/bin:/bin", nullptr};
    back_end_->OwnChildRunner()->Run("/bin/sh", const_cast<char* const*>(arguments),
                                     const_cast<char* const*>(environment));
    back_end_->TakeDisplayBack();
    EndProgram();
  });
  back_end_->Run(port_);
  program.join();
  for (int waited_ms = 0; SoundSamples() == 0 && waited_ms < 5'000; waited_ms += 50) usleep(50'000);
  EXPECT_GT(SoundSamples(), 0u);
}

TEST_F(WindowBackEndTest, ClosingTheWindowHangsUpTheChild) {
  std::atomic<bool> returned{false};
  std::thread program([&] {
    const char* arguments[] = {"/bin/sleep", "30", nullptr};
    const char* environment[] = {nullptr};
    back_end_->OwnChildRunner()->Run("/bin/sleep", const_cast<char* const*>(arguments),
                                     const_cast<char* const*>(environment));
    returned = true;
    EndProgram();
  });
  usleep(200'000);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const auto start = std::chrono::steady_clock::now();
  back_end_->Run(port_);
  program.join();
  EXPECT_TRUE(returned);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(halt_.code(), 255);
}

}  // namespace
}  // namespace platform::host::display::window
