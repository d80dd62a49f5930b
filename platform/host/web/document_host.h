#pragma once

// What DOS asks of the host in the browser: there are no child programs there, and the one
// command the presentation gives its interpreter, "/C edit FILE", shows FILE in the page's text
// viewer instead. The program waits until the viewer is closed, as it waits for a child.

#include <string>
#include <string_view>

#include "platform/host_link.h"

namespace platform::host::web {

class DocumentViewer {
 public:
  virtual ~DocumentViewer() = default;
  // Shows `text` (UTF-8, lines ending in '\n') titled `name`; returns when it is dismissed.
  virtual void Show(std::string_view name, std::string_view text) = 0;
};

// The bytes of a DOS text file as UTF-8 for the viewer: each byte through code page 437, CR LF
// (or a lone CR or LF) as a line end, tabs kept, and Ctrl-Z the end of the text.
std::string DocumentText(std::string_view bytes);

class DocumentHost final : public HostLink {
 public:
  explicit DocumentHost(DocumentViewer& viewer) : viewer_(viewer) {}

  void HandOverToChild() override {}
  void TakeBackFromChild() override {}
  // "/C edit FILE": FILE (relative to the current folder) in the viewer. False, as for a child
  // that does not start, for any other command or a file that cannot be read.
  bool RunChild(const char* path, char* const* arguments) override;

 private:
  DocumentViewer& viewer_;
};

}  // namespace platform::host::web
