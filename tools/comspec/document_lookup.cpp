#include "tools/comspec/document_lookup.h"

#include <system_error>

namespace tools::comspec {

namespace fs = std::filesystem;

std::optional<fs::path> FindDocument(const std::string& name, const fs::path& working, const fs::path& documents) {
  std::error_code error;
  const fs::path given(name);
  if (given.empty()) return std::nullopt;
  if (fs::exists(working / given, error)) return given;
  if (documents.empty() || !given.has_filename() || given.has_parent_path()) return std::nullopt;
  const fs::path installed = documents / given;
  if (fs::exists(installed, error)) return installed;
  return std::nullopt;
}

}  // namespace tools::comspec
