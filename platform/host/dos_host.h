#pragma once

// The host the DOS layer runs on: the display's hand-over around a child program, and the
// child itself run as a process of this machine with the program's environment.

#include "platform/host/back_end.h"
#include "platform/host_link.h"

namespace platform::host {

class DosHost : public HostLink {
 public:
  explicit DosHost(BackEnd& display) : display_(display) {}

  void HandOverToChild() override { display_.HandDisplayToChild(); }
  void TakeBackFromChild() override { display_.TakeDisplayBack(); }
  bool RunChild(const char* path, char* const* arguments) override;

 private:
  BackEnd& display_;
};

}  // namespace platform::host
