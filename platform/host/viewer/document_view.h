#pragma once

// What the viewer shows of a document, as a DOS text viewer draws it on the 80x25 screen: the
// document's name in a bar on the top row, 23 of its lines, and a bar of keys and the lines
// shown on the bottom row. The keys move through it as in the browser page's viewer: the arrows
// a line, PageUp and PageDown a screenful, Home and End to either end; Esc or q closes it (and
// so does Ctrl-Break, whose keystroke is empty).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/text_mode.h"

namespace platform::host::viewer {

class DocumentView {
 public:
  static constexpr int kTextRows = machine::kTextRows - 2;  // between the two bars
  static constexpr std::uint8_t kBarAttribute = 0x70;       // black on light grey
  static constexpr std::uint8_t kTextAttribute = 0x17;      // light grey on blue

  DocumentView(std::string name, std::vector<std::string> lines);

  // A keystroke (BIOS form): false when it closes the view.
  bool Press(std::uint16_t keystroke);
  // The screen as the colour text buffer holds it: kTextPageBytes at `text`.
  void Draw(std::uint8_t* text) const;

  // The first line shown (0-based).
  int top() const { return top_; }
  int line_count() const { return static_cast<int>(lines_.size()); }

 private:
  int LastTop() const { return line_count() > kTextRows ? line_count() - kTextRows : 0; }

  std::string name_;
  std::vector<std::string> lines_;
  int top_ = 0;
};

}  // namespace platform::host::viewer
