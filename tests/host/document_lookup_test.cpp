#include "platform/host/child/document_lookup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace platform::host::child {
namespace {

namespace fs = std::filesystem;

TEST(DocumentLookupTest, TheWorkingFolderFirstThenTheDocumentsFolder) {
  const fs::path root = fs::temp_directory_path() / ("document-lookup-" + std::to_string(getpid()));
  const fs::path working = root / "working";
  const fs::path documents = root / "documents";
  fs::create_directories(working / "sub");
  fs::create_directories(documents / "sub");
  for (const char* name : {"both.dat", "sub/mine.dat"}) std::ofstream(working / name) << name;
  for (const char* name : {"both.dat", "installed.dat", "sub/installed.dat"}) std::ofstream(documents / name) << name;

  struct Case {
    const char* name;
    fs::path working;
    fs::path documents;
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {"both.dat", working, documents, fs::path("both.dat")},
      {"installed.dat", working, documents, documents / "installed.dat"},
      {"sub/mine.dat", working, documents, fs::path("sub/mine.dat")},
      {"sub/installed.dat", working, documents, std::nullopt},  // a name with a folder is the working folder's
      {"missing.dat", working, documents, std::nullopt},
      {"installed.dat", working, fs::path(), std::nullopt},  // no documents folder known
      {"", working, documents, std::nullopt},
      {"both.dat", fs::path(), documents, documents / "both.dat"},  // the working folder not looked in
      {"sub/mine.dat", fs::path(), documents, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDocument(c.name, c.working, c.documents), c.found) << c.name;
  fs::remove_all(root);
}

}  // namespace
}  // namespace platform::host::child
