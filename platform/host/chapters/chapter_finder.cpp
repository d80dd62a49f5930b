#include "platform/host/chapters/chapter_finder.h"

#include "platform/host/known_pages/page_recognition.h"

namespace platform::host::chapters {

std::string DocumentChapterName(char* const* arguments) {
  const char* last = nullptr;
  for (char* const* argument = arguments; argument != nullptr && *argument != nullptr; ++argument) last = *argument;
  std::string word;
  for (const char* c = last; c != nullptr && *c != '\0' && word.size() < kMaxDocumentName; ++c) {
    if (*c > ' ' && *c < 0x7F) word += *c;
  }
  return "Document " + word;
}

ChapterFinder::ChapterFinder(std::span<const ChapterPage> pages) : pages_(pages) {
  chapter_page_of_.fill(-1);
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    const std::optional<int> known = known_pages::RecognisePage(pages_[page].text);
    if (known && chapter_page_of_[static_cast<std::size_t>(*known)] < 0)
      chapter_page_of_[static_cast<std::size_t>(*known)] = static_cast<int>(page);
  }
}

void ChapterFinder::OnFrame(const machine::Frame& frame) {
  const bool text_changed = !has_last_ || last_text_ != frame.text;
  has_last_ = true;
  last_frame_ = frame.number;
  last_start_ = frame.start_time;
  if (!text_changed) return;
  last_text_ = frame.text;
  page_up_ = known_pages::RecognisePage(frame.text, page_up_);
  const int page = page_up_ ? chapter_page_of_[static_cast<std::size_t>(*page_up_)] : -1;
  // A screen that shows no chapter page (typing under way, a cleared screen) goes on in the
  // chapter.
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
  page_up_.reset();
  has_last_ = false;
  last_frame_ = 0;
  last_start_ = 0;
}

}  // namespace platform::host::chapters
