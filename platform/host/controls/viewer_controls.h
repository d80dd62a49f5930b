#pragma once

// The host controls of the native displays (the terminal and the window): each key of theirs
// acts on the viewer's pacer or asks the seek for a chapter. Main thread, as the displays call.

#include <string>

#include "platform/host/controls/viewer_pacer.h"
#include "platform/host/display/host_controls.h"
#include "platform/host/seek/seek_pacer.h"

namespace platform::host::controls {

class ViewerControls final : public display::HostControls {
 public:
  ViewerControls(ViewerPacer& pacer, seek::SeekPacer& seek) : pacer_(pacer), seek_(seek) {}

  void Act(text::HostControl control) override;
  std::string Status() const override;

 private:
  ViewerPacer& pacer_;
  seek::SeekPacer& seek_;
};

}  // namespace platform::host::controls
