#pragma once

// Which source file is which page: the compiler is given the page sources in any order and
// finds each page's file by its name, <source name>.page from the page list. Every page needs
// exactly one file, and every file must be a page's.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "pages/page_store.h"

namespace tools::page_compiler {

struct PageSourceFiles {
  std::array<std::string, pages::kPageCount> paths;  // in PageId order
  std::vector<std::string> errors;                   // empty when each page has its one file
};

PageSourceFiles FindPageSourceFiles(std::span<const std::string> paths);

}  // namespace tools::page_compiler
