// The window's event handling on SDL's display-less video driver ("dummy"): key
// events become keystrokes, closing halts the program, a running child program keeps its keys.
// The window sees only a host port: its own key controller, halt line and program end.

#include "platform/host/window/window_back_end.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/machine/host_port.h"

namespace platform::host::window {
namespace {

class WindowBackEndTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    back_end_ = MakeWindowBackEnd();
    ASSERT_TRUE(back_end_->Open());
  }
  void TearDown() override { back_end_->Close(); }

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
};

TEST_F(WindowBackEndTest, KeyEventsBecomeKeystrokesInOrder) {
  PushText("1");
  PushKeyDown(SDLK_RETURN);
  PushKeyDown(SDLK_c, KMOD_LCTRL);
  PushKeyDown(SDLK_F1);
  PushKeyDown(SDLK_RETURN, KMOD_LALT);  // full screen, no keystroke
  RunOverPushedEvents();
  EXPECT_EQ(KeysPressed(), (std::vector<std::uint16_t>{0x0231, 0x1C0D, 0, 0x3B00}));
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

}  // namespace
}  // namespace platform::host::window
