#pragma once

// What DOS asks of the host in the browser: there are no child programs there, and the one
// command the presentation gives its interpreter, "/C edit FILE", shows FILE in the page's text
// viewer instead. The program waits until the viewer is closed, as it waits for a child; and as a
// DOS child reads the keys typed ahead of it from the BIOS keyboard buffer, an Esc typed while the
// program was still on its way to the viewer closes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/host_link.h"

namespace platform::host::display::web {

class DocumentViewer {
 public:
  virtual ~DocumentViewer() = default;
  // Shows `text` (UTF-8, lines ending in '\n') titled `name`; returns when it is dismissed.
  virtual void Show(std::string_view name, std::string_view text) = 0;
};

// The keystrokes waiting in the PC's keyboard when the child starts.
class TypedAheadKeys {
 public:
  virtual ~TypedAheadKeys() = default;
  // The oldest waiting keystroke, taken; none when the keyboard is empty.
  virtual std::optional<std::uint16_t> Take() = 0;
  // Puts a keystroke back behind those still waiting.
  virtual void Put(std::uint16_t keystroke) = 0;
};

// The bytes of a DOS text file as UTF-8 for the viewer: each byte through code page 437, CR LF
// (or a lone CR or LF) as a line end, tabs kept, and Ctrl-Z the end of the text.
std::string DocumentText(std::string_view bytes);

class DocumentHost final : public dos::HostLink {
 public:
  DocumentHost(DocumentViewer& viewer, TypedAheadKeys& typed_ahead) : viewer_(viewer), typed_ahead_(typed_ahead) {}

  void HandOverToChild() override {}
  void TakeBackFromChild() override {}
  // "/C edit FILE": FILE (relative to the current folder) in the viewer. False, as for a child
  // that does not start, for any other command or a file that cannot be read. When an Esc was
  // typed ahead, the keys up to it are the viewer's and it is closed as soon as it would open; the
  // keys after it stay waiting for the program.
  bool RunChild(const char* path, char* const* arguments) override;

 private:
  // Takes the typed-ahead keys through the first Esc; true when there was one.
  bool TakeKeysThroughEscape();

  DocumentViewer& viewer_;
  TypedAheadKeys& typed_ahead_;
};

}  // namespace platform::host::display::web
