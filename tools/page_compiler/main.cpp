// nocarrier-page-compile [--text] OUTPUT.cpp PAGE.page... : compiles the page sources, given in
// any order and each named after its page (pages/page_list.h), into the C++ source of the page
// store, or with --text into that of the pages as text (their characters and art layers).
// A missing, unknown or doubled source fails the build, and every error of every page is
// reported as file:line:column before the tool fails, so one build shows all of them. Only
// regular files of a page's size are read, and the output is written whole or not at all.

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pages/page_list.h"
#include "platform/host/file/output_file.h"
#include "tools/page_compiler/page_source.h"
#include "tools/page_compiler/page_source_files.h"
#include "tools/page_compiler/page_source_read.h"
#include "tools/page_compiler/page_store_writer.h"
#include "tools/page_compiler/page_text_writer.h"

int main(int argc, char** argv) {
  // A file grown past the size limit fails its write, as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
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
    std::string text, unread;
    if (!tools::page_compiler::ReadPageSource(path, text, unread)) {
      std::cerr << path << ": " << unread << '\n';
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

  // Written whole or not at all: an output cut short on a full disk would look up to date.
  std::ostringstream source;
  if (as_text) {
    tools::page_compiler::WritePageTextSource(parsed_pages, source_names, source);
  } else {
    std::vector<pages::PageImage> images;
    images.reserve(parsed_pages.size());
    for (const auto& parsed : parsed_pages) images.push_back(parsed.image);
    tools::page_compiler::WritePageStoreSource(images, names, source);
  }
  const std::string bytes = source.str();
  platform::host::file::OutputFile out;
  std::string error;
  if (!out.Open(argv[1], error) || !out.Write(bytes.data(), bytes.size(), error) || !out.Commit(error)) {
    std::cerr << "nocarrier-page-compile: " << error << '\n';
    return 1;
  }
  return 0;
}
