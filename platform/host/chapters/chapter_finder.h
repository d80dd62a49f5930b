#pragma once

// Finds the show's chapters in what it does: a frame that shows one of the chapter pages (the
// page that is up as known_pages recognises it: the login's typed letters, the menu's entry
// keep it) begins that page's chapter unless it is the chapter already running; a child program
// begins the chapter of the document its command names, from the last frame before it ran. A
// scripted run and a live one find the same chapters at the same frames, since both come from
// the frames and the program's calls.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/chapters/chapter.h"
#include "platform/host/known_pages/page_texts.h"
#include "platform/machine/frame_sink.h"

namespace platform::host::chapters {

// The name of the chapter of a child program (`arguments` as it gets them, null-terminated):
// "Document " and the last word of its command ("sux1.dat" of "/C edit sux1.dat"), its printable
// ASCII only, at most kMaxDocumentName characters of it.
inline constexpr std::size_t kMaxDocumentName = 64;
std::string DocumentChapterName(char* const* arguments);

class ChapterFinder final : public machine::FrameSink {
 public:
  // The chapters kept: the oldest half goes when there are more (a show left running for days).
  static constexpr std::size_t kMaxChapters = 1 << 16;

  // A chapter page that shows no page the host knows begins no chapter.
  explicit ChapterFinder(std::span<const ChapterPage> pages);

  void OnFrame(const machine::Frame& frame) override;
  // Program thread, before the child runs: the chapter `name` begins with the last frame
  // published (the screen the child is started from).
  void NoteChildProgram(std::string_view name);
  // The run starts again from the machine's start: no chapter found yet.
  void Restart();

  // Program thread (or once the program's thread has ended).
  const std::vector<Chapter>& chapters() const { return chapters_; }
  // Before the run: told of every chapter from then on (null for none).
  void SetListener(ChapterListener* listener) { listener_ = listener; }

 private:
  void Begin(std::string_view name, std::uint64_t frame, machine::Dots start);

  std::span<const ChapterPage> pages_;
  // For each page the host knows, the chapter page that shows it, or -1.
  std::array<int, known_pages::kPageTextCount> chapter_page_of_;
  ChapterListener* listener_ = nullptr;
  std::vector<Chapter> chapters_;
  int current_page_ = -1;       // the chapter page of the chapter running, -1 for none or a document
  std::optional<int> page_up_;  // the known page the last frame looked at showed
  bool has_last_ = false;
  std::uint64_t last_frame_ = 0;
  machine::Dots last_start_ = 0;
  std::array<std::uint8_t, machine::kTextPageBytes> last_text_{};  // of the last frame looked at
};

}  // namespace platform::host::chapters
