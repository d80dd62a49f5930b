#pragma once

// The built-in document viewer: where no program may be run for the viewer of the show (a
// caller of the board, a headless run), it answers the one command the presentation gives its
// command interpreter, "/C edit FILE", by showing FILE on the PC's own screen until it is
// closed, as a DOS text viewer would, and returning as the child would. Any other command does
// not start, as a child that is not there.

#include <filesystem>

#include "platform/host/child/child_runner.h"
#include "platform/host/viewer/child_pc.h"

namespace platform::host::viewer {

// Where FILE is looked for: the working folder first (unless `working` is empty), then the
// documents folder, as the command interpreter looks for it.
struct DocumentPlaces {
  std::filesystem::path working;
  std::filesystem::path documents;
};

class DocumentViewer final : public child::ChildRunner {
 public:
  DocumentViewer(ChildPc& pc, DocumentPlaces places) : pc_(pc), places_(std::move(places)) {}

  // On the program thread, in place of EXEC. A FILE that cannot be read is shown as a message
  // in the viewer, closed as the document would be. `path` and `environment` change nothing.
  bool Run(const char* path, char* const* arguments, char* const* environment) override;

 private:
  ChildPc& pc_;
  DocumentPlaces places_;
};

}  // namespace platform::host::viewer
