#pragma once

// The host the DOS layer runs on: the display's hand-over around a child program, and the
// child itself run as a process of this machine with the program's environment; or, where no
// program may be run, the built-in viewer in its place, which draws on the PC's own screen (the
// display stays the presentation's).

#include "platform/dos/host_link.h"
#include "platform/host/display/back_end.h"

namespace platform::host::command {

class DosHost : public dos::HostLink {
 public:
  // `viewer`, when not null, answers every child program instead.
  explicit DosHost(display::BackEnd& display, child::ChildRunner* viewer = nullptr)
      : display_(display), viewer_(viewer) {}

  void HandOverToChild() override {
    if (viewer_ == nullptr) display_.HandDisplayToChild();
  }
  void TakeBackFromChild() override {
    if (viewer_ == nullptr) display_.TakeDisplayBack();
  }
  bool RunChild(const char* path, char* const* arguments) override;

 private:
  display::BackEnd& display_;
  child::ChildRunner* viewer_;
};

}  // namespace platform::host::command
