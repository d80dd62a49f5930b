// How the page compiler finds each page's source among the files it is given, and what it says
// when one is missing, unknown or doubled.

#include "tools/page_compiler/page_source_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pages/page_list.h"

namespace {

using tools::page_compiler::FindPageSourceFiles;

std::vector<std::string> AllSources() {
  std::vector<std::string> paths;
  paths.reserve(pages::kPageList.size());
  for (const auto& page : pages::kPageList) paths.push_back("art/" + std::string(page.source_name) + ".page");
  return paths;
}

TEST(PageSourceFiles, SourcesInAnyOrderLandInPageIdOrder) {
  auto given = AllSources();
  std::reverse(given.begin(), given.end());
  const auto found = FindPageSourceFiles(given);
  EXPECT_TRUE(found.errors.empty());
  EXPECT_EQ(found.paths[pages::TitlePage], "art/title.page");
  EXPECT_EQ(found.paths[pages::MenuPage], "art/menu.page");
  EXPECT_EQ(found.paths[pages::TourPage9], "art/tour9.page");
}

TEST(PageSourceFiles, AMissingUnknownOrDoubledSourceIsNamed) {
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::string error;
  };
  auto without_menu = AllSources();
  std::erase(without_menu, "art/menu.page");
  auto with_extra = AllSources();
  with_extra.push_back("art/tour10.page");
  auto with_text = AllSources();
  with_text.push_back("art/notes.txt");
  auto doubled = AllSources();
  doubled.push_back("other/intro.page");
  const Case cases[] = {
      {"missing", without_menu, "no source for MenuPage: menu.page is missing"},
      {"unknown", with_extra, "art/tour10.page: not the source of a page; the pages are title, intro, menu,"},
      {"not a page source", with_text, "art/notes.txt: not the source of a page"},
      {"doubled", doubled, "other/intro.page: a second source for IntroPage besides art/intro.page"},
  };
  for (const Case& c : cases) {
    const auto found = FindPageSourceFiles(c.given);
    ASSERT_EQ(found.errors.size(), 1u) << c.what;
    EXPECT_TRUE(found.errors[0].starts_with(c.error)) << c.what << ": " << found.errors[0];
  }
}

}  // namespace
