#pragma once

// The DOS layer's host as the show's chapters and seeks need it, around the host that really
// runs children: every child program begins the chapter of the document it opens.

#include "platform/dos/host_link.h"
#include "platform/host/chapters/chapter_finder.h"

namespace platform::host::seek {

class SeekingHostLink final : public dos::HostLink {
 public:
  SeekingHostLink(dos::HostLink& host, chapters::ChapterFinder& chapters) : host_(host), chapters_(chapters) {}

  void HandOverToChild() override { host_.HandOverToChild(); }
  void TakeBackFromChild() override { host_.TakeBackFromChild(); }
  bool RunChild(const char* path, char* const* arguments) override;
  char* const* Environment() const override { return host_.Environment(); }

 private:
  dos::HostLink& host_;
  chapters::ChapterFinder& chapters_;
};

}  // namespace platform::host::seek
