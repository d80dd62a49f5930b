// nocarrier-page-compile OUTPUT.cpp PAGE.page... : compiles the 15 page sources, given in PageId
// order, into the C++ source of the page store. Every error of every page is reported as
// file:line:column before the tool fails, so one build shows all of them.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pages/page_store.h"
#include "tools/page_compiler/page_source.h"
#include "tools/page_compiler/page_store_writer.h"

int main(int argc, char** argv) {
  if (argc != 2 + pages::kPageCount) {
    std::cerr << "usage: nocarrier-page-compile OUTPUT.cpp PAGE.page x " << pages::kPageCount << " (in PageId order)\n";
    return 2;
  }
  std::vector<pages::PageImage> images;
  std::vector<std::string> names;
  bool failed = false;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot read\n";
      failed = true;
      continue;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
