#include "platform/host/seek/seeking_host_link.h"

namespace platform::host::seek {

bool SeekingHostLink::RunChild(const char* path, char* const* arguments) {
  chapters_.NoteChildProgram(chapters::DocumentChapterName(arguments));
  return host_.RunChild(path, arguments);
}

}  // namespace platform::host::seek
