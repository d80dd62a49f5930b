#pragma once

// The DOS layer's host as the show's chapters and seeks need it, around the host that really
// runs children: every child program begins the chapter of the document it opens, and while a
// seek runs the machine free past one, the child is not run at all (it takes no virtual time
// and changes nothing of the machine), nor is the display handed over for it.

#include "platform/dos/host_link.h"
#include "platform/host/chapters/chapter_finder.h"
#include "platform/host/seek/seek_gate.h"

namespace platform::host::seek {

class SeekingHostLink final : public dos::HostLink {
 public:
  // `gate` null: no seeking, every child runs.
  SeekingHostLink(dos::HostLink& host, chapters::ChapterFinder& chapters, SeekGate* gate)
      : host_(host), chapters_(chapters), gate_(gate) {}

  void HandOverToChild() override;
  void TakeBackFromChild() override;
  bool RunChild(const char* path, char* const* arguments) override;
  char* const* Environment() const override { return host_.Environment(); }

 private:
  dos::HostLink& host_;
  chapters::ChapterFinder& chapters_;
  SeekGate* gate_;
  bool skipping_child_ = false;  // from the hand-over to the take-back
};

}  // namespace platform::host::seek
