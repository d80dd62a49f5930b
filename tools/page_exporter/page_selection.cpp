#include "tools/page_exporter/page_selection.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>

#include "pages/page_list.h"
#include "tools/page_compiler/page_source.h"

namespace tools::page_exporter {
namespace {

std::optional<pages::PageImage> ReadPageSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot read\n";
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto page = page_compiler::ParsePageSource(text);
  for (const auto& error : page.errors) {
    std::cerr << page_compiler::FormatPageSourceError(path, error) << '\n';
  }
  if (!page.errors.empty()) return std::nullopt;
  return page.image;
}

}  // namespace

std::optional<pages::PageImage> SelectPage(std::string_view selection) {
  if (selection.ends_with(".page")) return ReadPageSource(std::string(selection));
  for (const auto& page : pages::kPageList) {
    if (selection == page.source_name || selection == page.display_name) return pages::PageStore[page.id];
  }
  int id = -1;
  const auto [end, error] = std::from_chars(selection.data(), selection.data() + selection.size(), id);
  if (error == std::errc() && end == selection.data() + selection.size() && id >= 0 && id < pages::kPageCount) {
    return pages::PageStore[id];
  }
  std::cerr << "no page \"" << selection << "\": give 0-14, a name such as menu or TourPage3, "
            << "or a .page file\n";
  return std::nullopt;
}

}  // namespace tools::page_exporter
