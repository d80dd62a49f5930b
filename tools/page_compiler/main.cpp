// nocarrier-page-compile [--text] OUTPUT.cpp PAGE.page... : compiles the page sources, given in
// any order and each named after its page (pages/page_list.h), into the C++ source of the page
// store, or with --text into that of the pages as text (their characters and art layers).
// A missing, unknown or doubled source fails the build, and every error of every page is
// reported as file:line:column before the tool fails, so one build shows all of them.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pages/page_list.h"
#include "tools/page_compiler/page_source.h"
#include "tools/page_compiler/page_source_files.h"
#include "tools/page_compiler/page_store_writer.h"
#include "tools/page_compiler/page_text_writer.h"

namespace {

// The whole of a page source; false, with the reason reported, when it is no readable file.
bool ReadSource(const char* path, std::string& text) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    std::cerr << path << ": is a directory, not a page source\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  if (in) contents << in.rdbuf();
  if (!in || in.bad()) {
    std::cerr << path << ": cannot read: " << std::strerror(errno) << '\n';
    return false;
  }
  text = contents.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool as_text = argc > 1 && std::string(argv[1]) == "--text";
  if (as_text) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::cerr << "usage: nocarrier-page-compile [--text] OUTPUT.cpp PAGE.page...\n";
    return 2;
  }
  const std::vector<std::string> given(argv + 2, argv + argc);
  const auto files = tools::page_compiler::FindPageSourceFiles(given);
  for (const auto& error : files.errors) std::cerr << "nocarrier-page-compile: " << error << '\n';
  if (!files.errors.empty()) return 1;

  std::vector<tools::page_compiler::ParsedPage> parsed_pages;
  std::vector<std::string> names;
  std::vector<std::string_view> source_names;
  bool failed = false;
  for (const auto& page : pages::kPageList) {
    const std::string& path = files.paths[static_cast<std::size_t>(page.id)];
    std::string text;
    if (!ReadSource(path.c_str(), text)) {
      failed = true;
      continue;
    }
    const auto parsed = tools::page_compiler::ParsePageSource(text);
    for (const auto& error : parsed.errors) {
      std::cerr << tools::page_compiler::FormatPageSourceError(path, error) << '\n';
    }
    failed = failed || !parsed.errors.empty();
    names.push_back(std::string(page.source_name) + ".page");
    source_names.push_back(page.source_name);
    parsed_pages.push_back(parsed);
  }
  if (failed) return 1;

  std::ostringstream source;
  if (as_text) {
    tools::page_compiler::WritePageTextSource(parsed_pages, source_names, source);
  } else {
    std::vector<pages::PageImage> images;
    for (const auto& parsed : parsed_pages) images.push_back(parsed.image);
    tools::page_compiler::WritePageStoreSource(images, names, source);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << source.str();
  out.close();
  if (!out) {
    std::cerr << argv[1] << ": cannot write\n";
    return 1;
  }
  return 0;
}
