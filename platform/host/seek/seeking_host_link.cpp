#include "platform/host/seek/seeking_host_link.h"

namespace platform::host::seek {

void SeekingHostLink::HandOverToChild() {
  skipping_child_ = gate_ != nullptr && gate_->SkipsChild();
  if (!skipping_child_) host_.HandOverToChild();
}

void SeekingHostLink::TakeBackFromChild() {
  if (!skipping_child_) host_.TakeBackFromChild();
  skipping_child_ = false;
}

bool SeekingHostLink::RunChild(const char* path, char* const* arguments) {
  chapters_.NoteChildProgram(chapters::DocumentChapterName(arguments));
  if (skipping_child_) return true;
  return host_.RunChild(path, arguments);
}

}  // namespace platform::host::seek
