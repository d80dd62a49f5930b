#pragma once

// The host the DOS layer runs on: the display's hand-over around a child program, and the
// child itself run as a process of this machine with the program's environment.

#include "platform/dos/host_link.h"
#include "platform/host/display/back_end.h"

namespace platform::host::command {

class DosHost : public dos::HostLink {
 public:
  explicit DosHost(display::BackEnd& display) : display_(display) {}

  void HandOverToChild() override { display_.HandDisplayToChild(); }
  void TakeBackFromChild() override { display_.TakeDisplayBack(); }
  bool RunChild(const char* path, char* const* arguments) override;

 private:
  display::BackEnd& display_;
};

}  // namespace platform::host::command
