#include "platform/host/viewer/document_viewer.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/host/child/document_lookup.h"
#include "platform/host/text/command_tail.h"
#include "platform/host/viewer/document_file.h"
#include "platform/host/viewer/document_lines.h"
#include "platform/host/viewer/document_view.h"

namespace platform::host::viewer {

bool DocumentViewer::Run(const char* /*path*/, char* const* arguments, char* const* /*environment*/) {
  int count = 0;
  while (arguments[count] != nullptr) ++count;
  const std::optional<std::string> name = text::FileToEdit(count, arguments);
  if (!name) return false;

  std::optional<std::string> bytes;
  if (const auto found = child::FindDocument(*name, places_.working, places_.documents)) {
    bytes = ReadDocumentFile(places_.working.empty() || found->is_absolute() ? *found : places_.working / *found);
  }
  DocumentView view(*name, bytes ? DocumentLines(*bytes)
                                 : std::vector<std::string>{"", "  The document " + *name + " cannot be read."});

  std::uint8_t screen[machine::kTextPageBytes];
  pc_.HideCursor(true);
  int drawn_top = -1;
  for (;;) {
    if (view.top() != drawn_top) {
      view.Draw(screen);
      pc_.WriteScreen(screen);
      drawn_top = view.top();
    }
    if (!view.Press(pc_.ReadKey())) break;
  }
  pc_.HideCursor(false);
  return true;
}

}  // namespace platform::host::viewer
