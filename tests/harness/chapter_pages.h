#pragma once

// The pages of the show as chapter pages, by the names the page list gives them ("TitlePage"),
// and the names of found chapters, for the tests of chapters and seeks.

#include <string>
#include <vector>

#include "pages/page_list.h"
#include "platform/host/chapters/chapter.h"

namespace harness {

inline std::vector<platform::host::chapters::ChapterPage> ChapterPagesByName() {
  std::vector<platform::host::chapters::ChapterPage> pages;
  pages.reserve(pages::kPageList.size());
  for (const pages::PageListEntry& entry : pages::kPageList)
    pages.push_back({entry.display_name, pages::PageStore[entry.id]});
  return pages;
}

inline std::vector<std::string> ChapterNames(const std::vector<platform::host::chapters::Chapter>& chapters) {
  std::vector<std::string> names;
  names.reserve(chapters.size());
  for (const auto& chapter : chapters) names.push_back(chapter.name);
  return names;
}

}  // namespace harness
