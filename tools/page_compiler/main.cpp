// nocarrier-page-compile OUTPUT.cpp PAGE.page... : compiles the page sources, given in any order
// and each named after its page (pages/page_list.h), into the C++ source of the page store.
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
  if (argc < 3) {
    std::cerr << "usage: nocarrier-page-compile OUTPUT.cpp PAGE.page...\n";
    return 2;
  }
  const std::vector<std::string> given(argv + 2, argv + argc);
  const auto files = tools::page_compiler::FindPageSourceFiles(given);
  for (const auto& error : files.errors) std::cerr << "nocarrier-page-compile: " << error << '\n';
  if (!files.errors.empty()) return 1;

  std::vector<pages::PageImage> images;
  std::vector<std::string> names;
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
    images.push_back(parsed.image);
    names.push_back(std::string(page.source_name) + ".page");
  }
  if (failed) return 1;

  std::ostringstream source;
  tools::page_compiler::WritePageStoreSource(images, names, source);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << source.str();
  out.close();
  if (!out) {
    std::cerr << argv[1] << ": cannot write\n";
    return 1;
  }
  return 0;
}
