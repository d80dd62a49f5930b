// nocarrier-page-compile OUTPUT.cpp PAGE.page... : compiles the 15 page sources, given in PageId
// order, into the C++ source of the page store. Every error of every page is reported as
// file:line:column before the tool fails, so one build shows all of them.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pages/page_store.h"
#include "tools/page_compiler/page_source.h"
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
  if (argc != 2 + pages::kPageCount) {
    std::cerr << "usage: nocarrier-page-compile OUTPUT.cpp PAGE.page x " << pages::kPageCount << " (in PageId order)\n";
    return 2;
  }
  std::vector<pages::PageImage> images;
  std::vector<std::string> names;
  bool failed = false;
  for (int i = 2; i < argc; ++i) {
    std::string text;
    if (!ReadSource(argv[i], text)) {
      failed = true;
      continue;
    }
    const auto page = tools::page_compiler::ParsePageSource(text);
    for (const auto& error : page.errors) {
      std::cerr << tools::page_compiler::FormatPageSourceError(argv[i], error) << '\n';
    }
    failed = failed || !page.errors.empty();
    images.push_back(page.image);
    const std::string path = argv[i];
    names.push_back(path.substr(path.find_last_of('/') + 1));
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
