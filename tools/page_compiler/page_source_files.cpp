#include "tools/page_compiler/page_source_files.h"

#include <string_view>

#include "pages/page_list.h"

namespace tools::page_compiler {
namespace {

constexpr std::string_view kExtension = ".page";

std::string KnownNames() {
  std::string names;
  for (const auto& page : pages::kPageList) {
    if (!names.empty()) names += ", ";
    names += page.source_name;
  }
  return names;
}

}  // namespace

PageSourceFiles FindPageSourceFiles(std::span<const std::string> paths) {
  PageSourceFiles found;
  for (const std::string& path : paths) {
    const std::string_view file = std::string_view(path).substr(path.find_last_of('/') + 1);
    const std::string_view name = file.ends_with(kExtension) ? file.substr(0, file.size() - kExtension.size()) : file;
    const pages::PageListEntry* page = nullptr;
    for (const auto& entry : pages::kPageList) {
      if (file.ends_with(kExtension) && entry.source_name == name) page = &entry;
    }
    if (page == nullptr) {
      found.errors.push_back(path + ": not the source of a page; the pages are " + KnownNames());
      continue;
    }
    std::string& slot = found.paths[static_cast<std::size_t>(page->id)];
    if (!slot.empty()) {
      found.errors.push_back(path + ": a second source for " + std::string(page->display_name) + " besides " + slot);
      continue;
    }
    slot = path;
  }
  for (const auto& page : pages::kPageList) {
    if (found.paths[static_cast<std::size_t>(page.id)].empty()) {
      found.errors.push_back("no source for " + std::string(page.display_name) + ": " + std::string(page.source_name) +
                             std::string(kExtension) + " is missing");
    }
  }
  return found;
}

}  // namespace tools::page_compiler
