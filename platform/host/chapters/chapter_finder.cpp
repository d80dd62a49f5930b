#include "platform/host/chapters/chapter_finder.h"

#include <cstring>

namespace platform::host::chapters {

namespace {

constexpr int kMostDifferentCells = machine::kTextCells - kPageMatchCells;

// Whether `text` and `page` differ in at most kMostDifferentCells cells. Four cells at a time,
// given up as soon as too many differ (a different page does within a few rows).
bool MostlyEqual(const std::uint8_t* text, const std::uint8_t* page) {
  constexpr int kCellsAWord = 4;
  int different = 0;
  for (int cell = 0; cell < machine::kTextCells; cell += kCellsAWord) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, text + machine::CharacterOffset(cell), sizeof a);
    std::memcpy(&b, page + machine::CharacterOffset(cell), sizeof b);
    const std::uint64_t changed = a ^ b;
    if (changed == 0) continue;
    for (int lane = 0; lane < kCellsAWord; ++lane) different += ((changed >> (16 * lane)) & 0xFFFF) != 0;
    if (different > kMostDifferentCells) return false;
  }
  return true;
}

}  // namespace

std::string DocumentChapterName(char* const* arguments) {
  const char* last = nullptr;
  for (char* const* argument = arguments; argument != nullptr && *argument != nullptr; ++argument) last = *argument;
  std::string word;
  for (const char* c = last; c != nullptr && *c != '\0' && word.size() < kMaxDocumentName; ++c) {
    if (*c > ' ' && *c < 0x7F) word += *c;
  }
  return "Document " + word;
}

ChapterFinder::ChapterFinder(std::span<const ChapterPage> pages) : pages_(pages) {}

int ChapterFinder::PageShown(const machine::Frame& frame) const {
  // The running chapter's page first: it is what a changed screen mostly still shows.
  if (current_page_ >= 0 && MostlyEqual(frame.text.data(), pages_[static_cast<std::size_t>(current_page_)].text.data()))
    return current_page_;
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    if (static_cast<int>(page) != current_page_ && MostlyEqual(frame.text.data(), pages_[page].text.data()))
      return static_cast<int>(page);
  }
  return -1;
}

void ChapterFinder::OnFrame(const machine::Frame& frame) {
  const bool text_changed = !has_last_ || last_text_ != frame.text;
  has_last_ = true;
  last_frame_ = frame.number;
  last_start_ = frame.start_time;
  if (!text_changed) return;
  last_text_ = frame.text;
  const int page = PageShown(frame);
  // A screen that shows no page (typing under way, a cleared screen) goes on in the chapter.
  if (page < 0 || page == current_page_) return;
  current_page_ = page;
  Begin(pages_[static_cast<std::size_t>(page)].name, frame.number, frame.start_time);
}

void ChapterFinder::NoteChildProgram(std::string_view name) {
  current_page_ = -1;
  Begin(name, last_frame_, last_start_);
}

void ChapterFinder::Begin(std::string_view name, std::uint64_t frame, machine::Dots start) {
  if (chapters_.size() == kMaxChapters) chapters_.erase(chapters_.begin(), chapters_.begin() + kMaxChapters / 2);
  chapters_.push_back({std::string(name), frame, start});
  if (listener_ != nullptr) listener_->OnChapter(chapters_.back());
}

void ChapterFinder::Restart() {
  chapters_.clear();
  current_page_ = -1;
  has_last_ = false;
  last_frame_ = 0;
  last_start_ = 0;
}

}  // namespace platform::host::chapters
