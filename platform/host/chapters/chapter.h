#pragma once

// A chapter of the show (a scene: the login, the title, a tour page, a document) and the pages
// it is recognised by.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine/clock.h"
#include "platform/machine/text_mode.h"

namespace platform::host::chapters {

struct Chapter {
  std::string name;
  // The first frame of the chapter: its number and the virtual time of its displayed scanline 0.
  std::uint64_t frame = 0;
  machine::Dots start = 0;
  bool operator==(const Chapter&) const = default;
};

// A page that begins a chapter when the screen shows it: the chapter's name and the page's text
// as the colour text buffer holds it. The composition root, which sees the program's pages, makes
// the table; the host sees only bytes, and takes them for the page of its own (known_pages) that
// they show.
struct ChapterPage {
  std::string_view name;
  std::span<const std::uint8_t, machine::kTextPageBytes> text;
};

// Told of each chapter as it begins, on the program's thread.
class ChapterListener {
 public:
  virtual void OnChapter(const Chapter& chapter) = 0;

 protected:
  ~ChapterListener() = default;
};

}  // namespace platform::host::chapters
